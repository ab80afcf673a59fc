#!/usr/bin/env bash
# The one real board the real-time rounds play on (CTest's fixture rounds_board):
#   rounds_board.sh start BUILD_DIR   a vextorm-board on 127.0.0.1:0 with SQLite in
#       BUILD_DIR/rounds-board/data, serving the browser build at /play/ when there is
#       one, left running on its own; its base URL in rounds-board/url, its pid in
#       rounds-board/pid. A board an earlier run left is stopped and its files go.
#   rounds_board.sh stop BUILD_DIR    stops it, whatever the rounds did; fails when
#       the board had died under them.
# Each round appends "BUILD SCORE" to rounds-board/played once the board verified it.
set -euo pipefail

what=${1:?usage: rounds_board.sh start|stop BUILD_DIR}
build=$(cd "${2:?usage: rounds_board.sh start|stop BUILD_DIR}" && pwd)
dir=$build/rounds-board
binary=$build/game/vextorm-board

say() { echo "rounds_board: $*" >&2; }

# The pid is this fixture's board only while that process is the board binary on
# this data directory: a pid the system has since given to another is left alone.
ours() {
    local pid=$1 cmdline
    [[ $pid =~ ^[0-9]+$ ]] || return 1
    cmdline=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) || return 1
    [[ $cmdline == "$binary "*"--data $dir/data "* ]]
}

stop_board() {
    local pid=$1
    kill -TERM "$pid" 2>/dev/null || return 0
    # It finishes the requests in flight first.
    for _ in $(seq 150); do
        ours "$pid" || return 0
        sleep 0.1
    done
    say "the board $pid did not stop on SIGTERM in 15 s: killed"
    kill -KILL "$pid" 2>/dev/null || true
}

tail_log() {
    [ -s "$dir/board.err" ] || return 0
    say "the board's log, its end:"
    tail -n 20 "$dir/board.err" >&2
}

case $what in
start)
    [ -x "$binary" ] || { say "no $binary: build the game first"; exit 1; }
    if [ -f "$dir/pid" ] && ours "$(cat "$dir/pid")"; then
        say "stopping the board an earlier run left, pid $(cat "$dir/pid")"
        stop_board "$(cat "$dir/pid")"
    fi
    # Its url, pid and played rounds would mislead this run's rounds.
    rm -rf "$dir"
    mkdir -p "$dir/data"
    web=()
    site=$build/web/site
    if [ -f "$site/index.html" ]; then
        web=(--web "$site")
    else
        say "no browser build in $site: the board serves no /play/"
    fi
    # A session of its own and no descriptor of the test's, so CTest's setup test
    # returns while the board runs on.
    setsid "$binary" --listen 127.0.0.1:0 --data "$dir/data" "${web[@]}" \
        </dev/null >"$dir/board.out" 2>"$dir/board.err" &
    pid=$!
    url=
    for _ in $(seq 100); do
        url=$(head -n1 "$dir/board.out" 2>/dev/null || true)
        [ -n "$url" ] && break
        ours "$pid" || break
        sleep 0.1
    done
    if [[ $url != http://127.0.0.1:*/ ]] || ! ours "$pid"; then
        say "the board did not start (it printed '$url')"
        tail_log
        ours "$pid" && stop_board "$pid"
        exit 1
    fi
    url=${url%/}
    echo "$pid" >"$dir/pid"
    # Up and answering before any round reads its address.
    python3 - "$url" "${web[*]}" <<'EOF' || { say "the board does not answer"; tail_log; stop_board "$pid"; exit 1; }
import json, sys, urllib.request
url, web = sys.argv[1], sys.argv[2]
health = json.load(urllib.request.urlopen(url + "/v1/health", timeout=10))
assert health.get("ok") is True and "1.0.0" in health.get("games", []), health
if web:
    page = urllib.request.urlopen(url + "/play/", timeout=10)
    assert page.status == 200, page.status
print("rounds_board: health %s" % health, file=sys.stderr)
EOF
    echo "$url" >"$dir/url.tmp"
    mv "$dir/url.tmp" "$dir/url"
    say "the board at $url, pid $pid, data in $dir/data${web:+, /play/ from $site}"
    ;;
stop)
    if [ ! -f "$dir/pid" ]; then
        say "no board to stop (it never started)"
        exit 0
    fi
    pid=$(cat "$dir/pid")
    rm -f "$dir/pid"
    played=$({ tr "\n" ";" <"$dir/played"; } 2>/dev/null || true)
    say "played on it: ${played:-nothing}"
    if ! ours "$pid"; then
        say "the board $pid was gone before its rounds ended"
        tail_log
        exit 1
    fi
    stop_board "$pid"
    say "the board $pid stopped; its data stays in $dir/data"
    ;;
*)
    say "usage: rounds_board.sh start|stop BUILD_DIR"
    exit 2
    ;;
esac
