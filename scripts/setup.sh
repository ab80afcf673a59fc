#!/usr/bin/env bash
# Installs whatever Debian packages are missing, then configures and builds the
# game, its assets and its tests in build/ (the build fetches raylib itself).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/packages.sh scripts/packages.txt

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
