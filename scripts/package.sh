#!/usr/bin/env bash
# Builds the game as for playing, then its Debian package: build/vextorm_VERSION_ARCH.deb.
# Installing it (sudo apt install ./build/vextorm_*.deb) puts the game in the
# desktop's menu; `cmake --install build --prefix DIR` installs the same tree anywhere.
#   bash scripts/package.sh [--board]
# --board makes the score board's package too, build/vextorm-board_VERSION_ARCH.deb,
# which runs the verifier the game's package puts beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --play scripts/packages-deb.txt
cd build
cpack -G DEB
if [ "${1:-}" = "--board" ]; then
    cpack --config CPackBoardConfig.cmake -G DEB
fi
