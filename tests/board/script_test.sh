#!/usr/bin/env bash
# scripts/board.sh as a newcomer runs it: it prints the address of a board on
# 127.0.0.1 whose page and browser build (/play/) answer, a port in use is refused
# in one line, and SIGTERM stops it (Ctrl+C's SIGINT is ignored by a job in the
# background of a script). Usage: script_test.sh (from anywhere)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; cat "$tmp/err" 2>/dev/null | tail -5; exit 1; }

export XDG_DATA_HOME="$tmp/data"
bash "$root/scripts/board.sh" --port 0 >"$tmp/out" 2>"$tmp/err" &
pid=$!
for _ in $(seq 600); do
    [ -s "$tmp/out" ] && break
    kill -0 "$pid" 2>/dev/null || fail "scripts/board.sh ended before it printed an address"
    sleep 0.5
done
url=$(head -1 "$tmp/out")
[[ $url =~ ^http://127\.0\.0\.1:[0-9]+/$ ]] || fail "not an address: $url"
curl -sf "$url" | grep -q "Vextorm score board" || fail "no board's page at $url"
curl -sf "${url}play/" | grep -qi "<canvas\|vextorm" || fail "no browser build at ${url}play/"
curl -sf "${url}v1/health" | grep -q '"ok":true' || fail "no health"
[ -f "$XDG_DATA_HOME/vextorm-board/board.db" ] || fail "no database in \$XDG_DATA_HOME/vextorm-board"

port=${url##*:}
port=${port%/}
bash "$root/scripts/board.sh" --port "$port" >"$tmp/out2" 2>"$tmp/err2"
status=$?
lines=$(grep -c "^vextorm-board: " "$tmp/err2")
[ "$status" = 1 ] && [ "$lines" = 1 ] && grep -q "in use" "$tmp/err2" ||
    fail "a port in use: status $status, $(cat "$tmp/err2")"
[ -s "$tmp/out2" ] && fail "an address printed for a port in use"

kill -TERM "$pid"
wait "$pid"
status=$?
pid=
[ "$status" = 0 ] || fail "SIGTERM: status $status"
echo "scripts/board.sh holds: $url"
