#!/usr/bin/env bash
# Sets up and builds everything, then runs every test: unit tests, asset checks,
# the fuzzer, the soak, the end-to-end tests on the real binary under Xvfb and the
# browser build's tests in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The browser build and what its tests need (emscripten, Chromium): scripts/web-packages.txt.
bash scripts/web.sh --build
cd build
ctest --output-on-failure -j"$(nproc)" "$@"
