#!/usr/bin/env bash
# Sets up and builds the game (only what building and playing need), then starts
# it from build/game, the directory that holds gfx/ and sfx/ (and where user.dat is kept).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --play
cd build/game
exec ./vextorm
