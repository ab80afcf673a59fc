#!/usr/bin/env bash
# The city lives: people are drawn walking the streets behind the title and in play.
. "$(dirname "$0")/lib.sh"

e2e_start_display
e2e_start_game
# The first wave comes on the 61st tick, about a second in.
sleep 3
e2e_enter_play
# The camera holds still in play, so between two shots only moving people (and the
# ticker and clock) change the picture of the world.
e2e_shot "$E2E_TMP/a.png"
sleep 0.5
e2e_shot "$E2E_TMP/b.png"
d=$(e2e_diff "$E2E_TMP/a.png" "$E2E_TMP/b.png" 0 70 1280 820)
e2e_check "$d > 0.0003" || e2e_fail "nothing moves in the city (difference $d)"
e2e_quit_expect_zero
echo "city: people move on the streets (difference $d)"
