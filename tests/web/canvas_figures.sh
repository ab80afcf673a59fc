#!/usr/bin/env bash
# Frames shown in the browser on two cores (0 and 1; BENCH_CPUS changes them), as on
# a machine of two (tests/web/on_cores.sh; BENCH_PINNED=1 only pins them, which
# leaves SwiftShader a thread for each of the host's cores), side by side in one
# run, alternating: the build before the ground spared the
# clear and the canvas could shrink (REV, by default main's first parent before them,
# built from git archive into $VEXTORM_BUILD_DIR/web-before), and this build
# (bash scripts/web.sh --build) at ?canvas=full, by the rate, and at ?canvas=reduced.
# Not a test (it needs the old build); tests/web/shown.py says what is counted.
#   VEXTORM_BUILD_DIR=build bash tests/web/canvas_figures.sh [REV] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${VEXTORM_BUILD_DIR:?set VEXTORM_BUILD_DIR to the build directory}" && pwd)
[ -f "$build/web/site/index.html" ] || { echo "no web build in $build/web (bash scripts/web.sh --build)" >&2; exit 1; }
rev=${1:-$(git -C "$root" log -1 --format=%H -S ground_covers_screen -- src/render/screen.cpp)^}
runs=${2:-2}
cpus=${BENCH_CPUS:-0,1}

src="$build/web-before-src"
rm -rf "$src"
mkdir -p "$src"
git -C "$root" archive "$rev" | tar -x -C "$src"
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
log="$build/web-before.log"
{ emcmake cmake -S "$src/web" -B "$build/web-before" -DVEXTORM_ASSETS_DIR="$build/game" &&
  cmake --build "$build/web-before" -j6; } >"$log" 2>&1 || { echo "the build of $rev failed: $log" >&2; exit 1; }

site="$build/web/site"
echo "== before: $(git -C "$root" log -1 --format='%h %s' "$rev" | cut -c1-90)"
if [ "${BENCH_PINNED:-0}" = 1 ]; then
    on=(taskset -c "$cpus")
    echo "== pinned to cores $cpus, load $(cut -d' ' -f1-3 /proc/loadavg)"
else
    on=(bash "$root/tests/web/on_cores.sh" "$cpus")
    echo "== as on a machine of cores $cpus, load $(cut -d' ' -f1-3 /proc/loadavg)"
fi
"${on[@]}" python3 -B "$root/tests/web/shown.py" --runs "$runs" --settle 5 before="$build/web-before/site" \
    full="$site?canvas=full" by-rate="$site" reduced="$site?canvas=reduced"
echo "== load $(cut -d' ' -f1-3 /proc/loadavg)"
