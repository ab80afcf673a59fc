#!/usr/bin/env bash
# Installs whatever Debian packages are missing, then configures and builds the
# game, its assets and its tests in build/ (the build fetches raylib itself).
#   bash scripts/setup.sh [--play] [LIST...]
# --play installs only what building and playing need (scripts/packages.txt) and
# leaves the tests out; otherwise the test tools (scripts/packages-test.txt) come
# too. Each LIST is one more package list to install.
set -euo pipefail
cd "$(dirname "$0")/.."

lists=(scripts/packages.txt)
tests=ON
if [ "${1:-}" = "--play" ]; then
    tests=OFF
    shift
else
    lists+=(scripts/packages-test.txt)
fi
bash scripts/packages.sh "${lists[@]}" "$@"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXTORM_TESTS="$tests" >/dev/null
cmake --build build -j"$(nproc)"
