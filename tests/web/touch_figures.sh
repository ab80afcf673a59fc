#!/usr/bin/env bash
# Shown frames in play with the mouse and by touch, side by side (touch_figures.py),
# on all cores and then on two (taskset -c 0,1), for docs/performance.md. Not a test.
#   VEXTORM_BUILD_DIR=build bash tests/web/touch_figures.sh [seconds per turn] [turns each]
set -euo pipefail
: "${VEXTORM_BUILD_DIR:?set VEXTORM_BUILD_DIR to the build directory}"
here=$(dirname "$0")
echo "== all $(nproc) cores: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)"
python3 -B "$here/touch_figures.py" "$@"
echo "== two cores (taskset -c 0,1), load $(cut -d' ' -f1-3 /proc/loadavg)"
taskset -c 0,1 python3 -B "$here/touch_figures.py" "$@"
