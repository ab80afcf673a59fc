#!/usr/bin/env bash
# Every build reports the one version cmake/version.cmake gives (a replay verifies
# only on the version that made it): the desktop game and its verifier, the
# Windows game and its verifier by --version and by their version blocks, the
# installer's version block, and the browser's page and game. The packages' names
# come from the same source (lib.sh).
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
: "${VEXTORM_BUILD_DIR:?set VEXTORM_BUILD_DIR to the desktop build directory}"
fail() { echo "FAIL: $*" >&2; exit 1; }
v=$WINE_VERSION
[[ $v =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "cmake/version.cmake gives no version: '$v'"
site="$VEXTORM_BUILD_DIR/web/site"
[ -f "$site/vextorm.wasm" ] || fail "no browser build in $site (bash scripts/web.sh --build)"
out=$(mktemp)
trap 'rm -f "$out"; wine_end_server' EXIT

said() { "$@" >"$out" 2>&1; tr -d '\r' <"$out"; }
win() { winepath -w "$1" | tr -d '\r'; }
# The page's own version, and whether the browser's game holds it as a string of its own.
page=$(sed -n 's/.*<meta name="vextorm-version" content="\([^"]*\)">.*/\1/p' "$site/index.html")
wasm=$(python3 -c 'import sys; print(sys.argv[2] if b"\0" + sys.argv[2].encode() + b"\0" in open(sys.argv[1], "rb").read() else "none")' \
    "$site/vextorm.wasm" "$v")

cases=(
    "the desktop game|$(said "$VEXTORM_BUILD_DIR/game/vextorm" --version)|vextorm $v"
    "the desktop verifier|$(said "$VEXTORM_BUILD_DIR/game/vextorm-verify" --version)|vextorm-verify $v"
    "vextorm.exe|$(said wine "$WINE_ZIP_TREE/vextorm.exe" --version)|vextorm $v"
    "vextorm-verify.exe|$(said wine "$WINE_ZIP_TREE/vextorm-verify.exe" --version)|vextorm-verify $v"
    "vextorm.exe's version block|$(wine_probe version "$(win "$WINE_ZIP_TREE/vextorm.exe")" | tr '\n' ' ')|$v $v "
    "vextorm-verify.exe's version block|$(wine_probe version "$(win "$WINE_ZIP_TREE/vextorm-verify.exe")" | tr '\n' ' ')|$v $v "
    "the installer's version block|$(wine_probe version "$(win "$WINE_INSTALLER")" | tr '\n' ' ')|$v $v "
    "the page|$page|$v"
    "the browser's game|$wasm|$v"
)
for c in "${cases[@]}"; do
    IFS='|' read -r what got want <<<"$c"
    [ "$got" = "$want" ] || fail "$what reports '$got', not '$want'"
    echo "$what: $got"
done
echo "version: every build reports $v"
