#!/usr/bin/env bash
# The city lives: people are drawn walking the streets behind the title and in play.
. "$(dirname "$0")/lib.sh"

e2e_start_display
e2e_start_game
# The first wave comes on the 61st tick, about a second in; within three seconds of it
# the walkers' shirts (red and green rows of the sheet) must show on the streets.
sleep 3.5
e2e_shot "$E2E_TMP/title.png"
# Above and below the logo, whose glow would blur the count.
shirts() { # r g b
    local top bottom
    top=$(e2e_colour_share "$E2E_TMP/title.png" 0 70 1280 300 "$1" "$2" "$3" 3%)
    bottom=$(e2e_colour_share "$E2E_TMP/title.png" 0 600 1280 290 "$1" "$2" "$3" 3%)
    awk "BEGIN { print $top + $bottom }"
}
red=$(shirts 222 52 52)
green=$(shirts 64 190 96)
e2e_check "$red > 0.0002 && $green > 0.0002" || e2e_fail "no walkers drawn behind the title (red $red, green $green)"
e2e_reach_play
# The camera holds still in play, so between two shots only moving people (and the
# ticker and clock) change the picture of the world.
e2e_shot "$E2E_TMP/a.png"
sleep 0.5
e2e_shot "$E2E_TMP/b.png"
d=$(e2e_diff "$E2E_TMP/a.png" "$E2E_TMP/b.png" 0 70 1280 820)
e2e_check "$d > 0.0003" || e2e_fail "nothing moves in the city (difference $d)"
e2e_quit_expect_zero
echo "city: walkers drawn (red $red, green $green) and moving (difference $d)"
