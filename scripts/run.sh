#!/usr/bin/env bash
# Sets up and builds everything, then starts the game from build/game, the
# directory that holds gfx/ and sfx/ (and where user.dat is kept).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cd build/game
exec ./vextorm
