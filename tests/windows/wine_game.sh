#!/usr/bin/env bash
# What the end-to-end tests start in place of the Linux binary: the .exe beside
# VEXTORM_GAME_DIR's gfx/ and sfx/, asserted to be a 64-bit Windows program, run
# under wine with the game's options. Wine's environment comes from tests/windows/lib.sh.
set -eu
exe="$VEXTORM_GAME_DIR/vextorm.exe"
file -b "$exe" | grep -q '^PE32+ executable (GUI) x86-64' ||
    { echo "wine_game: $exe is not a 64-bit Windows GUI program: $(file -b "$exe")" >&2; exit 126; }
exec wine "$exe" "$@"
