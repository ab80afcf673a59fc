#!/usr/bin/env bash
# Builds the game as for playing, then its Debian package: build/vextorm_VERSION_ARCH.deb.
# Installing it (sudo apt install ./build/vextorm_*.deb) puts the game in the
# desktop's menu; `cmake --install build --prefix DIR` installs the same tree anywhere.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --play scripts/packages-deb.txt
cd build
cpack -G DEB
