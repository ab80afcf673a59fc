#!/usr/bin/env bash
# Builds the game for the browser into build/web/site (page, vextorm.js, .wasm and
# .data), then serves it on 127.0.0.1 and prints the address to open; Ctrl+C stops.
# Installs what is missing (scripts/packages.txt and scripts/web-packages.txt) and
# makes the pictures and sounds with the native asset generator in build/ first.
#   bash scripts/web.sh           build and serve (VEXTORM_WEB_PORT, default 8080)
#   bash scripts/web.sh --build   build only
set -euo pipefail
cd "$(dirname "$0")/.."

serve=1
case "${1:-}" in
'') ;;
--build) serve=0 ;;
*) echo "usage: bash scripts/web.sh [--build]" >&2; exit 2 ;;
esac

bash scripts/packages.sh scripts/packages.txt scripts/web-packages.txt

# The asset generator is a host tool: the native build makes gfx/ and sfx/.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target vextorm_asset_files

# emcc runs Node.js tools that need Debian's acorn module, which a Node.js from
# elsewhere does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S web -B build/web -DVEXTORM_ASSETS_DIR="$PWD/build/game" >/dev/null
cmake --build build/web -j"$(nproc)"

[ "$serve" -eq 1 ] || exit 0
echo "web: serving build/web/site; open the address below (Ctrl+C stops)" >&2
exec python3 web/serve.py build/web/site --port "${VEXTORM_WEB_PORT:-8080}"
