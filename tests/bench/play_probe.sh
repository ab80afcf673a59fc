#!/usr/bin/env bash
# The real binary in play under Xvfb with the LD_PRELOAD probe: for about six
# seconds of strikes, tornadoes, panning, zoom and slow time, every heap
# allocation and every GL draw call is counted frame by frame. Mesa allocates
# for its draw calls and that is expected; an allocation whose caller is the
# game's binary or raylib is a fault, and fails this test.
#   play_probe.sh [--report-only]    (print the figures, judge nothing)
. "$(dirname "$0")/../e2e/lib.sh"
: "${VEXTORM_BUILD_DIR:?set VEXTORM_BUILD_DIR to the build directory}"

probe="$VEXTORM_BUILD_DIR/tests/bench/libvextorm_probe.so"
[ -f "$probe" ] || e2e_fail "no probe at $probe"
report="$E2E_TMP/probe.txt"

e2e_start_display
e2e_start_game LD_PRELOAD="$probe" VEXTORM_PROBE_OUT="$report"
e2e_enter_play
sleep 1

kill -USR1 "$E2E_GAME_PID"
for round in 1 2 3; do
    e2e_click 1 400 400
    e2e_click 1 800 500
    e2e_click 3 640 480
    e2e_hold_key Right 0.5
    xdotool click 4
    e2e_hold_key Shift_L 0.6
    e2e_click 1 500 600
    xdotool click 5
    e2e_hold_key Down 0.3
done
kill -USR2 "$E2E_GAME_PID"
for _ in $(seq 50); do
    [ -s "$report" ] && break
    sleep 0.1
done
[ -s "$report" ] || e2e_fail "the probe wrote no report"
sleep 0.2
cat "$report"

if [ "${1:-}" != "--report-only" ]; then
    frames=$(awk '/^frames measured:/ { print $3 }' "$report")
    e2e_check "$frames > 100" || e2e_fail "only $frames frames were measured"
    # The objects whose own code called malloc during play, other than Mesa's and X's.
    faults=$(awk '/^  / && $1 ~ /^(vextorm|libraylib)/ && $2 > 0' "$report")
    [ -z "$faults" ] || e2e_fail "the game or raylib allocated during play: $faults"
fi
e2e_quit_expect_zero
