#!/usr/bin/env bash
# The player's powers on the real binary: a strike, a tornado, panning and zooming.
. "$(dirname "$0")/lib.sh"

e2e_start_display
e2e_start_game
sleep 3
e2e_reach_play
sleep 2   # charges refill behind the title: six strikes by now

e2e_shot "$E2E_TMP/before.png"
marks_before=$(e2e_count_marks "$E2E_TMP/before.png" 60)
[ "$marks_before" -ge 4 ] || e2e_fail "expected at least 4 lightning marks, saw $marks_before"

# A strike at (640, 700): the bolt stands on that point, reaching up the screen.
xdotool mousemove 640 700
sleep 0.1
xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
e2e_shot "$E2E_TMP/bolt.png"
d=$(e2e_diff "$E2E_TMP/before.png" "$E2E_TMP/bolt.png" 580 250 120 440)
e2e_check "$d > 0.05" || e2e_fail "no bolt above the strike point (difference $d)"
marks_after=$(e2e_count_marks "$E2E_TMP/bolt.png" 60)
[ "$marks_after" -eq $((marks_before - 1)) ] || e2e_fail "a strike should cost one charge: $marks_before -> $marks_after"

# Tornadoes wander along the street and throw whoever they touch: every hit is a line.
for x in 380 560 760 960; do
    e2e_click 3 "$x" 400
    sleep 0.2
done
sleep 0.5
e2e_click 1 560 560
e2e_shot "$E2E_TMP/action.png"
# The README's picture of play comes from this run.
[ -n "${VEXTORM_BUILD_DIR:-}" ] && cp "$E2E_TMP/action.png" "$VEXTORM_BUILD_DIR/screenshot-play.png"
for _ in $(seq 40); do
    [ -s "$E2E_OUT" ] && break
    sleep 0.5
done
[ -s "$E2E_OUT" ] || e2e_fail "no score line on standard output after strikes and tornadoes"
bad=$(grep -cvE '^-?[0-9]+$' "$E2E_OUT" || true)
[ "$bad" -eq 0 ] || e2e_fail "standard output holds something besides score lines: $(head -n3 "$E2E_OUT")"
grep -qE '^(-?[1-9][0-9]*)$' "$E2E_OUT" || e2e_fail "no signed score amount on standard output"
echo "hits: $(wc -l <"$E2E_OUT") score lines, e.g. $(head -n1 "$E2E_OUT")"

# Panning moves the view; the wheel zooms it.
sleep 4
e2e_shot "$E2E_TMP/still.png"
xdotool keydown Right; sleep 0.6; xdotool keyup Right
sleep 0.3
e2e_shot "$E2E_TMP/panned.png"
d=$(e2e_diff "$E2E_TMP/still.png" "$E2E_TMP/panned.png" 0 70 1280 820)
e2e_check "$d > 0.02" || e2e_fail "panning did not move the view (difference $d)"
xdotool mousemove 640 480
for _ in 1 2 3; do xdotool click 4; sleep 0.1; done
sleep 0.3
e2e_shot "$E2E_TMP/zoomed.png"
d=$(e2e_diff "$E2E_TMP/panned.png" "$E2E_TMP/zoomed.png" 0 70 1280 820)
e2e_check "$d > 0.02" || e2e_fail "the wheel did not zoom (difference $d)"

e2e_quit_expect_zero
echo "powers: bolt drawn, charge spent, hits printed, pan and zoom work"
