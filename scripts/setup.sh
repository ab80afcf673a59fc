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
lists+=("$@")

missing=()
while read -r pkg; do
    case "$pkg" in ''|'#'*) continue ;; esac
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$pkg")
done < <(cat "${lists[@]}")
# npm fetches raylib's source; a machine may have it from Node.js rather than from Debian.
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}" >&2
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXTORM_TESTS="$tests" >/dev/null
cmake --build build -j"$(nproc)"
