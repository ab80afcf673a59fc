#!/usr/bin/env bash
# A few rows of the board client's fault table (tests/board_client/faults_test.py)
# on the Windows build under wine: the game through the raylib double on WinHTTP
# and Windows' board files, against the table's own misbehaving board on
# loopback. The rows where Windows' code differs from the desktop's: its deadline
# (a server that accepts and never answers gives WinHTTP no word of its own),
# its failures and answers read, and its outbox.
#   board_faults.sh ROW
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
: "${VEXTORM_BUILD_DIR:?set VEXTORM_BUILD_DIR to the desktop build directory}"
[ -f "$VEXTORM_WINDOWS_BUILD/board_round.exe" ] || { echo "FAIL: no board_round.exe (bash scripts/windows.sh)" >&2; exit 1; }
python3 "$here/../board_client/faults_test.py" "$VEXTORM_BUILD_DIR" "$1" wine "$VEXTORM_WINDOWS_BUILD"
