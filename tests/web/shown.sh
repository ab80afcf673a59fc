#!/usr/bin/env bash
# Frames drawn and frames shown in the browser, for the build before its frames were
# paced by the display and for this one, side by side in one run, alternating: on all
# cores, then on two (taskset -c 0,1). Not a test (it needs the old build).
#   VEXTORM_BUILD_DIR=build bash tests/web/shown.sh [REV]
# REV, by default the parent of the commit that brought the pacing, is built from
# git archive into $VEXTORM_BUILD_DIR/web-before; this build is $VEXTORM_BUILD_DIR/web
# (bash scripts/web.sh --build). tests/web/shown.py says what is counted.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${VEXTORM_BUILD_DIR:?set VEXTORM_BUILD_DIR to the build directory}" && pwd)
[ -f "$build/web/site/index.html" ] || { echo "no web build in $build/web (bash scripts/web.sh --build)" >&2; exit 1; }
rev=${1:-$(git -C "$root" log -1 --format=%H -S VextormAwaitFrame -- web/raylib-web.patch)^}

src="$build/web-before-src"
rm -rf "$src"
mkdir -p "$src"
git -C "$root" archive "$rev" | tar -x -C "$src"
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
log="$build/web-before.log"
{ emcmake cmake -S "$src/web" -B "$build/web-before" -DVEXTORM_ASSETS_DIR="$build/game" &&
  cmake --build "$build/web-before" -j6; } >"$log" 2>&1 || { echo "the build of $rev failed: $log" >&2; exit 1; }

sites=(before="$build/web-before/site" after="$build/web/site")
echo "== before: $(git -C "$root" log -1 --format='%h %s' "$rev" | cut -c1-90)"
echo "== all $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
python3 -B "$root/tests/web/shown.py" --runs 2 "${sites[@]}"
echo "== two cores (taskset -c 0,1), load $(cut -d' ' -f1-3 /proc/loadavg)"
taskset -c 0,1 python3 -B "$root/tests/web/shown.py" --runs 2 "${sites[@]}"
