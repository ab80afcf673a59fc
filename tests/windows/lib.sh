# Shared by the wine tests: the one prepared prefix, wine quiet and installing
# nothing, and its server ended however the test ends. Source it from a script
# under tests/windows; VEXTORM_WINDOWS_BUILD is build/windows.
#
# Every wine test runs in the one prefix, one at a time (ctest's RESOURCE_LOCK):
# two games in one prefix lose keys, and a prefix per test costs 693 MB each.
# Wine's own output goes to a log: a wineserver left holding ctest's pipes once
# made ctest wait minutes for it.
set -u
: "${VEXTORM_WINDOWS_BUILD:?set VEXTORM_WINDOWS_BUILD to build/windows}"

export WINEPREFIX="$VEXTORM_WINDOWS_BUILD/wine-prefix"
# No Mono nor Gecko installer. No XInput: wine 8's xinput has its update thread
# return into the DLL after signalling it is done, so GLFW's FreeLibrary at
# CloseWindow can unmap the code under it; on two loaded cores that thread
# faulted at exit in one quit of three (the game reads no gamepad).
export WINEDLLOVERRIDES="mscoree,mshtml=;xinput1_1,xinput1_2,xinput1_3,xinput1_4,xinput9_1_0="
export WINEDEBUG=-all
export WINEARCH=win64
WINE_LOG="$VEXTORM_WINDOWS_BUILD/wine-logs"
mkdir -p "$WINE_LOG"
# The unpacked ZIP, where the game runs from as a player's copy would.
WINE_ZIP_TREE="$VEXTORM_WINDOWS_BUILD/zip-tree/vextorm-1.0.0-win64"

wine_log() { echo "[$(date +%T)] $*" >&2; }

# Ended and waited for, so the next test's wine never meets a server on its way out.
wine_end_server() {
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
}

trap wine_end_server EXIT

# Asserts that the file is a 64-bit Windows program (PE32+).
wine_assert_pe64() { # file
    file -b "$1" | grep -q '^PE32+ executable (GUI) x86-64' ||
        { echo "FAIL: $1 is not a 64-bit Windows GUI program: $(file -b "$1")" >&2; exit 1; }
}
