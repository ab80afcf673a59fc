#!/usr/bin/env bash
# Lintian on the .deb that make_deb.sh made: no errors allowed; warnings are shown.
set -uo pipefail
: "${VEXTORM_BUILD_DIR:?set VEXTORM_BUILD_DIR to the build directory}"
deb=$(ls "$VEXTORM_BUILD_DIR"/tests/package/vextorm_*.deb) || exit 1
report=$(lintian --fail-on error --display-level '>=warning' "$deb" 2>&1)
rc=$?
# Run as root, lintian says it would rather not be; nothing else in that line.
grep -v 'running with root privileges' <<<"$report"
[ "$rc" -eq 0 ] || { echo "FAIL: lintian reports errors on $deb (status $rc)"; exit 1; }
echo "lintian: no errors on $(basename "$deb")"
