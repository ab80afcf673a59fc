#!/usr/bin/env bash
# Builds the game for 64-bit Windows with mingw-w64 into build/windows, then makes
# its portable ZIP and its installer there and prints their paths. Installs what
# is missing (scripts/packages.txt and scripts/windows-packages.txt) and makes the
# pictures, sounds and icon with the native build in build/ first.
#   bash scripts/windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 0 ] || { echo "usage: bash scripts/windows.sh" >&2; exit 2; }

bash scripts/packages.sh scripts/packages.txt scripts/windows-packages.txt

# The asset generator is a host tool: the native build makes gfx/, sfx/ and the icon.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target vextorm_asset_files vextorm_desktop_files

cmake -S windows -B build/windows -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/windows-toolchain.cmake" \
    -DVEXTORM_NATIVE_BUILD="$PWD/build" >/dev/null
cmake --build build/windows -j"$(nproc)"
(cd build/windows && cpack >/dev/null)
version=$(sed -n 's/^set(VEXTORM_VERSION \([^)]*\))$/\1/p' cmake/version.cmake)
echo "windows: $PWD/build/windows/vextorm-$version-win64.zip"
echo "windows: $PWD/build/windows/vextorm-$version-win64.exe"
