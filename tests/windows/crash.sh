#!/usr/bin/env bash
# A program that crashes at exit under the wine tests' environment, on a display
# as the game's tests have one: it must end at once with its backtrace on stdout,
# never wait on a crash dialog, and its fault must show as e2e_quit_expect_zero
# reads one: a failing status, or wine's line on stderr.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
VEXTORM_GAME_DIR="$WINE_ZIP_TREE" . "$here/../e2e/lib.sh"
exe="$E2E_TMP/crash_at_exit.exe"
x86_64-w64-mingw32-gcc-win32 -O1 -o "$exe" "$here/crash_at_exit.c" || e2e_fail "cannot build $exe"
e2e_start_display
start=$(date +%s)
timeout 60 wine "$exe" >"$E2E_OUT" 2>"$E2E_ERR"
rc=$?
took=$(($(date +%s) - start))
[ "$rc" -ne 124 ] || e2e_fail "the crashed program was still held after 60 s"
# The status alone may be 0 (lib.sh, e2e_crash_said): wine's word on stderr then tells.
[ "$rc" -ne 0 ] || e2e_crash_said || e2e_fail "the crashed program ended with status 0, and no word of a fault on its stderr"
grep -q '^Backtrace:' "$E2E_OUT" || e2e_fail "no backtrace on the crashed program's stdout"
[ "$took" -le 20 ] || e2e_fail "the crashed program took ${took} s to end"
said=$(e2e_crash_said && echo ", wine's word of the fault on stderr")
echo "crash: a fault at exit ended the program in ${took} s with status $rc and a backtrace$said"
