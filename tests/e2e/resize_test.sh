#!/usr/bin/env bash
# A window resized by the window system: the whole logical screen shows at 4:3
# between black bars, and a click on a walker strikes under the pointer.
. "$(dirname "$0")/lib.sh"

e2e_start_display
e2e_start_game
[ "$E2E_WIN_W" -eq 1280 ] && [ "$E2E_WIN_H" -eq 960 ] || e2e_fail "window ${E2E_WIN_W}x${E2E_WIN_H} on a screen that holds 1280x960"
sleep 1
xdotool windowsize "$E2E_WID" 1000 700
e2e_wait_size 1000 700
read -r _ _ w h <<<"$(e2e_geometry)"
[ "$w" -eq 1000 ] && [ "$h" -eq 700 ] || e2e_fail "the window did not take 1000x700 (${w}x${h})"
e2e_reach_play
sleep 1

# 1280 x 960 at 700 / 960 is 933 wide: bars of 33 pixels each side.
e2e_shot "$E2E_TMP/play.png"
e2e_bars_black "$E2E_TMP/play.png" || e2e_fail "no black bars beside the picture"
v=$(e2e_region "$E2E_TMP/play.png" 40 60 920 600)
read -r r g b <<<"$v"
e2e_check "$r + $g + $b > 60" || e2e_fail "no city inside the bars ($v)"
ticker=$(e2e_region "$E2E_TMP/play.png" 40 696 920 4)
read -r r g b <<<"$ticker"
e2e_check "$r < 40 && $g < 40 && $b < 40" || e2e_fail "the ticker bar is not at the window's foot ($ticker)"

e2e_strike_person resized
e2e_quit_expect_zero
echo "resized: 1000x700 shows the screen at 4:3 with bars, a click on a walker struck under the pointer"
