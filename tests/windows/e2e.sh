#!/usr/bin/env bash
# One end-to-end test of tests/e2e on the Windows build: the game of the unpacked
# ZIP, started through wine_game.sh.
#   bash tests/windows/e2e.sh spine
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
[ -d "$WINE_ZIP_TREE" ] || { echo "FAIL: no unpacked ZIP in $WINE_ZIP_TREE (the windows.prefix test makes it)" >&2; exit 1; }
VEXTORM_GAME_DIR="$WINE_ZIP_TREE" VEXTORM_GAME_BIN="$here/wine_game.sh" bash "$here/../e2e/${1:?a test name}_test.sh"
