#!/usr/bin/env bash
# The browser's figures of docs/performance.md beside the desktop build's, in one
# run, on all cores and then on two (taskset -c 0,1): frames per second and draw
# calls per frame on the title and in play with tornadoes out (the desktop through
# the LD_PRELOAD probe of tests/bench, under a private Xvfb), and the browser's
# transfer and time to the first frame (tests/web/figures.py). Not a test.
#   VEXTORM_GAME_DIR=build/game VEXTORM_BUILD_DIR=build bash tests/web/figures.sh
. "$(dirname "$0")/../e2e/lib.sh"
: "${VEXTORM_BUILD_DIR:?set VEXTORM_BUILD_DIR to the build directory}"
probe="$VEXTORM_BUILD_DIR/tests/bench/libvextorm_probe.so"
[ -f "$probe" ] || e2e_fail "no probe at $probe (cmake --build build --target vextorm_probe)"

# One scene of the desktop game: frames per second and draw calls over a few seconds.
desktop_scene() { # title|play
    local report="$E2E_TMP/probe-$1.txt" t0 t1
    rm -f "$report"
    e2e_start_game LD_PRELOAD="$probe" VEXTORM_PROBE_OUT="$report"
    sleep 3
    if [ "$1" = play ]; then
        e2e_enter_play
        sleep 2.5
        e2e_click 3 380 400
        sleep 0.2
        e2e_click 3 760 400
        xdotool mousemove 640 600
        sleep 0.5
    fi
    t0=$(date +%s%N)
    kill -USR1 "$E2E_GAME_PID"
    sleep 4
    kill -USR2 "$E2E_GAME_PID"
    t1=$(date +%s%N)
    for _ in $(seq 50); do
        [ -s "$report" ] && break
        sleep 0.1
    done
    sleep 0.2
    awk -v ns=$((t1 - t0)) -v scene="$1" '
        /^frames measured:/ { frames = $3 }
        /^draw calls per frame:/ { sub(",", "", $6); draws = $6 }
        END { printf "desktop %s: %.1f fps, %.1f draw calls a frame\n", scene, frames / (ns / 1e9), draws }' "$report"
    e2e_quit_expect_zero
}

if [ "${1:-}" != --inner ]; then
    echo "== all $(nproc) cores: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
    bash "$0" --inner
    echo "== two cores (taskset -c 0,1)"
    taskset -c 0,1 bash "$0" --inner
    exit
fi
e2e_start_display
desktop_scene title
desktop_scene play
python3 -B "$(dirname "$0")/figures.py" 2>/dev/null | sed 's/^/browser /'
