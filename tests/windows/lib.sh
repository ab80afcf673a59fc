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
# faulted at exit in one quit of three (the game reads no gamepad). No menu
# builder: it would copy the installer's shortcuts, icons and .vxr type into the
# host's own desktop menus and MIME database, outside the prefix.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=;xinput1_1,xinput1_2,xinput1_3,xinput1_4,xinput9_1_0="
export WINEDEBUG=-all
export WINEARCH=win64
WINE_LOG="$VEXTORM_WINDOWS_BUILD/wine-logs"
mkdir -p "$WINE_LOG"
# The unpacked ZIP, where the game runs from as a player's copy would.
# The packages' version, from the one source every build reads.
WINE_VERSION=$(sed -n 's/^set(VEXTORM_VERSION \([^)]*\))$/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../../cmake/version.cmake")
WINE_ZIP="$VEXTORM_WINDOWS_BUILD/vextorm-$WINE_VERSION-win64.zip"
WINE_INSTALLER="$VEXTORM_WINDOWS_BUILD/vextorm-$WINE_VERSION-win64.exe"
WINE_ZIP_TREE="$VEXTORM_WINDOWS_BUILD/zip-tree/vextorm-$WINE_VERSION-win64"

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

# Asks Windows itself about a package's file (probe.c: icon, link or version),
# built once per change of probe.c.
wine_probe() { # what file
    local exe="$VEXTORM_WINDOWS_BUILD/probe.exe" src
    src="$(dirname "${BASH_SOURCE[0]}")/probe.c"
    if [ ! -f "$exe" ] || [ "$src" -nt "$exe" ]; then
        x86_64-w64-mingw32-gcc-win32 -municode -O1 -o "$exe" "$src" -lole32 -luuid -lversion ||
            { echo "FAIL: cannot build $exe" >&2; exit 1; }
    fi
    wine "$exe" "$@" | tr -d '\r'
    return "${PIPESTATUS[0]}"
}

# A value of the registry as Windows programs read it; empty when there is none.
# NAME empty for the key's default value.
wine_reg_value() { # key name
    local args=(/ve)
    [ -z "$2" ] || args=(/v "$2")
    wine reg query "$1" "${args[@]}" 2>/dev/null | tr -d '\r' | awk -F'    ' 'NF >= 4 && $3 ~ /^REG_/ { print $4 }'
}

# The Unix path of a Windows one in the prefix.
wine_unix_path() { readlink -m "$(winepath -u "$1" 2>/dev/null | tr -d '\r')"; }

# A shortcut's target as Windows reads it (probe link). Tried three times: once,
# on a loaded machine, wine's shell answered nothing for a shortcut in place.
wine_link_target() { # lnk
    local out try
    for try in 1 2 3; do
        out=$(wine_probe link "$1") && [ -n "$out" ] && { head -n1 <<<"$out"; return 0; }
        echo "probe link $1: status $?, '$out' (try $try)" >&2
        sleep 1
    done
    return 1
}
