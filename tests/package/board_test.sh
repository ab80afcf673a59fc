#!/usr/bin/env bash
# The score board as it installs: the verify and board components under a prefix put
# vextorm-board where its systemd unit runs it and the verifier beside it (the
# installed board starts, finds it and serves), its manual page renders without a
# warning and everything the unit names as documentation is there. Then its own
# .deb: lintian finds neither errors nor warnings, it holds the same files, and its
# verifier comes from the game's package of the same version.
set -uo pipefail
: "${VEXTORM_BUILD_DIR:?set VEXTORM_BUILD_DIR to the build directory}"
tmp=$(mktemp -d)
board_pid=
trap '[ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

root="$tmp/root"
for c in verify board; do
    cmake --install "$VEXTORM_BUILD_DIR" --component "$c" --prefix "$root/usr" >"$tmp/install.log" 2>&1 ||
        { cat "$tmp/install.log"; fail "cmake --install --component $c"; }
done
unit="$root/usr/lib/systemd/system/vextorm-board.service"
[ -f "$unit" ] || fail "no unit at usr/lib/systemd/system"
exe=$(sed -n 's/^ExecStart=\([^ ]*\).*/\1/p' "$unit")
[ "$exe" = /usr/games/vextorm-board ] || fail "the unit runs '$exe'"
[ -x "$root$exe" ] || fail "no $exe in the installed tree"
[ -x "$(dirname "$root$exe")/vextorm-verify" ] || fail "no vextorm-verify beside $exe"
version=$("$root$exe" --version) || fail "$exe --version"
echo "installed: $version"

# The installed board starts from its own place: it refuses to without its verifier.
"$root$exe" --listen 127.0.0.1:0 --data "$tmp/data" >"$tmp/board.out" 2>"$tmp/board.err" &
board_pid=$!
for _ in $(seq 100); do
    [ -s "$tmp/board.out" ] && break
    kill -0 "$board_pid" 2>/dev/null || fail "the installed board stopped: $(cat "$tmp/board.err")"
    sleep 0.1
done
url=$(head -n1 "$tmp/board.out")
[[ "$url" == http://127.0.0.1:* ]] || fail "the installed board said '$url'"
health=$(python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1] + "v1/health", timeout=10).read().decode())' "$url") ||
    fail "no health from the installed board"
grep -q '"ok":true' <<<"$health" || fail "health: $health"
kill "$board_pid"
wait "$board_pid"
board_pid=

# The manual page, as man renders it, and what the unit names as its documentation.
man6="$root/usr/share/man/man6/vextorm-board.6.gz"
[ -f "$man6" ] || fail "no manual page in usr/share/man/man6"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man6" 2>&1 >"$tmp/man.txt") || fail "man: $warnings"
[ -z "$warnings" ] || fail "the manual page warns: $warnings"
grep -q '^SYNOPSIS' "$tmp/man.txt" && grep -q -- '--verify-seconds' "$tmp/man.txt" || fail "the manual page renders short"
for doc in $(sed -n 's/^Documentation=//p' "$unit"); do
    case "$doc" in
    man:*) page=${doc#man:}; name=${page%(*}; section=${page#*(}; section=${section%)}
           [ -f "$root/usr/share/man/man$section/$name.$section.gz" ] || fail "the unit names $doc, not installed" ;;
    file://*) [ -f "$root${doc#file://}" ] || fail "the unit names $doc, not installed" ;;
    *) fail "the unit names $doc" ;;
    esac
done

# ---------------------------------------------------------------- the board's .deb
out="$VEXTORM_BUILD_DIR/tests/package-board"
rm -rf "$out"
mkdir -p "$out"
(cd "$VEXTORM_BUILD_DIR" && cpack --config CPackBoardConfig.cmake -G DEB -B "$out" >"$out/cpack.log" 2>&1) ||
    { cat "$out/cpack.log"; fail "cpack of the board's package"; }
deb=$(ls "$out"/vextorm-board_*.deb) || fail "no vextorm-board .deb"
echo "made $deb"
report=$(lintian --fail-on error,warning --display-level '>=warning' "$deb" 2>&1)
rc=$?
report=$(grep -v 'running with root privileges' <<<"$report")
[ "$rc" -eq 0 ] && [ -z "$report" ] || fail "lintian on $(basename "$deb") (status $rc): $report"
echo "lintian: no errors or warnings on $(basename "$deb")"

# The same files as the board's component (the verifier left to the game's package).
want=$(cd "$root" && find . -type f ! -name vextorm-verify | sort)
got=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
[ "$want" = "$got" ] || fail "the package holds other files than the component: $(diff <(echo "$want") <(echo "$got"))"
depends=$(dpkg-deb -f "$deb" Depends)
game=$(dpkg-deb -f "$deb" Version)
grep -qE "(^|, )vextorm \(= $game\)" <<<"$depends" || fail "Depends: $depends (no vextorm of the same version)"
for lib in libmicrohttpd12 libsqlite3-0 libpq5 libssl3; do
    grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
# The game's package gives the verifier beside it, and holds nothing of the board.
gdeb=$(ls "$VEXTORM_BUILD_DIR"/tests/package/vextorm_*.deb 2>/dev/null | head -n1)
[ -n "$gdeb" ] || fail "no game .deb (the package.deb test makes it)"
files=$(dpkg-deb -c "$gdeb" | awk '{print $6}')
grep -qx './usr/games/vextorm-verify' <<<"$files" || fail "the game's package has no usr/games/vextorm-verify"
grep -q 'vextorm-board' <<<"$files" && fail "the game's package holds the board: $(grep vextorm-board <<<"$files")"
echo "the board's package and install hold"
