#!/usr/bin/env bash
# The wine tests' fixture: a fresh prefix (wineboot -i, about 5 s and 693 MB) and
# the ZIP unpacked as a player would unpack it.
. "$(dirname "$0")/lib.sh"
set -e
zip="$WINE_ZIP"
[ -f "$zip" ] || { echo "FAIL: no $zip (bash scripts/windows.sh --build)" >&2; exit 1; }
rm -rf "$WINEPREFIX" "$VEXTORM_WINDOWS_BUILD/zip-tree"
wine_log "preparing $WINEPREFIX"
wineboot -i >"$WINE_LOG/prepare.log" 2>&1
# A crash runs winedbg --auto, whose dialog would hold the process for ever on the
# test's display: without it the backtrace goes to the program's stdout and the
# process ends at once, with a failing status.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >>"$WINE_LOG/prepare.log" 2>&1
wineserver -w >>"$WINE_LOG/prepare.log" 2>&1
unzip -q "$zip" -d "$VEXTORM_WINDOWS_BUILD/zip-tree"
wine_assert_pe64 "$WINE_ZIP_TREE/vextorm.exe"
[ -f "$WINE_ZIP_TREE/portable.txt" ] || { echo "FAIL: the ZIP holds no portable.txt" >&2; exit 1; }
echo "prefix ready in $WINEPREFIX, the ZIP unpacked in $WINE_ZIP_TREE"
