#!/usr/bin/env bash
# The wine tests' fixture: a fresh prefix (wineboot -i, about 5 s and 693 MB) and
# the ZIP unpacked as a player would unpack it.
. "$(dirname "$0")/lib.sh"
set -e
zip="$WINE_ZIP"
[ -f "$zip" ] || { echo "FAIL: no $zip (bash scripts/windows.sh --build)" >&2; exit 1; }
# The last test's server and its processes ended first: on a loaded machine one
# still wrote into the old prefix while it was being removed.
wine_end_server
rm -rf "$WINEPREFIX" "$VEXTORM_WINDOWS_BUILD/zip-tree" || {
    echo "FAIL: the old prefix would not go: left $(find "$WINEPREFIX" | head -n 5 | tr '\n' ' '); wine running:" >&2
    ps -eo pid,args | grep -i '[w]ine' >&2
    exit 1
}
wine_log "preparing $WINEPREFIX"
wineboot -i >"$WINE_LOG/prepare.log" 2>&1
# A crash runs winedbg --auto, whose dialog would hold the process for ever on the
# test's display: without it the backtrace goes to the program's stdout and the
# process ends at once, with a failing status.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >>"$WINE_LOG/prepare.log" 2>&1
wineserver -w >>"$WINE_LOG/prepare.log" 2>&1
unzip -q "$zip" -d "$VEXTORM_WINDOWS_BUILD/zip-tree"
wine_assert_pe64 "$WINE_ZIP_TREE/vextorm.exe"
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$WINE_ZIP_TREE/portable.txt" ] || fail "the ZIP holds no portable.txt"
grep -q portable.txt "$WINE_ZIP_TREE/README.txt" || fail "the ZIP's README.txt does not say what portable.txt does"
# The licences as the sources have them, with Windows' line ends; what Windows
# links in named, zlib as the static library it is there.
root=$(cd "$(dirname "$0")/../.." && pwd)
for pair in LICENSE.txt:LICENSE licences/copyright.txt:packaging/copyright; do
    cmp -s <(sed 's/$/\r/' "$root/${pair#*:}") "$WINE_ZIP_TREE/${pair%%:*}" ||
        fail "the ZIP's ${pair%%:*} is not ${pair#*:}"
done
notices="$WINE_ZIP_TREE/licences/LICENSE-windows.txt"
grep -q '^zlib .*linked statically' "$notices" && ! grep -q 'zlib1g\|libz\.so' "$notices" ||
    fail "LICENSE-windows.txt does not give zlib as linked statically"
grep -q 'mingw-w64 runtime' "$notices" && grep -q "GCC's runtime libraries" "$notices" ||
    fail "LICENSE-windows.txt does not name the mingw-w64 and GCC runtimes"
echo "prefix ready in $WINEPREFIX, the ZIP unpacked in $WINE_ZIP_TREE"
