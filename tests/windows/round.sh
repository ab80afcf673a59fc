#!/usr/bin/env bash
# The wine round: the game as a Windows player gets it, installed silently by the
# NSIS installer into the prefix and started from an empty directory. A whole
# round, the initials, and the record read back from AppData\Roaming\Vextorm;
# nothing is written where it was started, and no picture or sound is missing.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
installer="$VEXTORM_WINDOWS_BUILD/vextorm-1.0.0-win64.exe"
[ -f "$installer" ] || { echo "FAIL: no $installer (bash scripts/windows.sh --build)" >&2; exit 1; }
wine "$installer" /S >"$WINE_LOG/install.log" 2>&1
wineserver -w >>"$WINE_LOG/install.log" 2>&1
game_dir="$WINEPREFIX/drive_c/Program Files/Vextorm"
[ -f "$game_dir/vextorm.exe" ] && [ -f "$game_dir/Uninstall.exe" ] || { echo "FAIL: the installer put no game in $game_dir" >&2; exit 1; }
[ ! -e "$game_dir/portable.txt" ] || { echo "FAIL: the installed game is marked portable" >&2; exit 1; }
ls "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vextorm/Vextorm.lnk" >/dev/null ||
    { echo "FAIL: no Start-menu entry" >&2; exit 1; }
record="$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Roaming | head -n1)/Vextorm/user.dat"
mkdir -p "$(dirname "$record")"
VEXTORM_GAME_DIR="$game_dir" VEXTORM_GAME_BIN="$here/wine_game.sh" VEXTORM_E2E_RECORD="$record" \
    VEXTORM_E2E_EMPTY_WORKDIR=1 bash "$here/../e2e/round_test.sh"
