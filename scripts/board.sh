#!/usr/bin/env bash
# Builds the score board and the browser build, then starts the board on 127.0.0.1
# with SQLite, serving the browser build at /play/, and prints the address to open
# (Ctrl+C stops it). Installs what is missing first (scripts/packages.txt and
# scripts/web-packages.txt).
#   bash scripts/board.sh [--port N]   N: 8080 by default, 0 any free port; a port in
#                                       use is refused in one line, not swapped for another
set -euo pipefail
cd "$(dirname "$0")/.."

port=8080
while [ $# -gt 0 ]; do
    case "$1" in
    --port)
        [ $# -ge 2 ] || { echo "usage: bash scripts/board.sh [--port N]" >&2; exit 2; }
        port=$2
        shift 2 ;;
    *) echo "usage: bash scripts/board.sh [--port N]" >&2; exit 2 ;;
    esac
done
if ! [[ $port =~ ^[0-9]{1,5}$ ]] || [ "$port" -gt 65535 ]; then
    echo "board: --port takes 0 to 65535" >&2
    exit 2
fi

# Standard output is the address alone: everything before it goes to standard error.
{
    bash scripts/packages.sh scripts/packages.txt scripts/web-packages.txt
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j"$(nproc)" --target vextorm-board vextorm-verify
    bash scripts/web.sh --build
} >&2

echo "board: open the address below; the game is at /play/ (Ctrl+C stops)" >&2
exec build/game/vextorm-board --listen "127.0.0.1:$port" --web build/web/site
