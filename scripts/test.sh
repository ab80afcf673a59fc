#!/usr/bin/env bash
# Sets up and builds everything, then runs every test: unit tests, asset checks,
# the fuzzer, the soak and the end-to-end tests on the real binary under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cd build
ctest --output-on-failure -j"$(nproc)" "$@"
