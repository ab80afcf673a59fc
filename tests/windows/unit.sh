#!/usr/bin/env bash
# The cross-built unit tests, all in one wine process. Those of what only POSIX
# has are skipped, each saying what it needs; nothing else may be.
. "$(dirname "$0")/lib.sh"
exe="$VEXTORM_WINDOWS_BUILD/unit_tests.exe"
[ -f "$exe" ] || { echo "FAIL: no $exe (bash scripts/windows.sh --build)" >&2; exit 1; }
log="$WINE_LOG/unit_tests.log"
(cd "$VEXTORM_WINDOWS_BUILD" && wine "$exe" >"$log" 2>&1)
rc=$?
grep -E '^\[  (PASSED|FAILED) ' "$log"
grep -A3 -E '^\[  FAILED  \] .*\(' "$log" | head -n 40
skipped=$(grep -cE '^\[  SKIPPED \] [A-Za-z0-9_/.]+ \(' "$log")
others=$(grep -E '^\[  SKIPPED \] [A-Za-z0-9_/.]+ \(' "$log" | grep -v 'Posix\.' || true)
echo "skipped on Windows: $skipped tests of what only POSIX has (each names what it needs; $log)"
[ -z "$others" ] || { echo "FAIL: skipped without being a POSIX test:" >&2; echo "$others" >&2; exit 1; }
grep -q '^\[  PASSED  \]' "$log" || { echo "FAIL: no test passed (status $rc); see $log" >&2; exit 1; }
exit $rc
