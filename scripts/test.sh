#!/usr/bin/env bash
# Sets up and builds everything, then runs every test: unit tests, asset checks,
# the fuzzer, the soak, the end-to-end tests on the real binary under Xvfb, the
# browser build's tests in headless Chromium and the Windows build's under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The browser build and what its tests need (emscripten, Chromium): scripts/web-packages.txt.
bash scripts/web.sh --build
# The Windows build, its ZIP and its installer (mingw-w64, wine, nsis): scripts/windows-packages.txt.
bash scripts/windows.sh
cd build
ctest --output-on-failure -j"$(nproc)" "$@"
