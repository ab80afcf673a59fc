#!/usr/bin/env bash
# A window resized by the window system: the whole logical screen shows at 4:3
# between black bars, and a click on a walker strikes under the pointer.
. "$(dirname "$0")/lib.sh"

e2e_start_display
e2e_start_game
[ "$E2E_WIN_W" -eq 1280 ] && [ "$E2E_WIN_H" -eq 960 ] || e2e_fail "window ${E2E_WIN_W}x${E2E_WIN_H} on a screen that holds 1280x960"
sleep 1
xdotool windowsize "$E2E_WID" 1000 700
sleep 1
read -r _ _ w h <<<"$(e2e_geometry)"
[ "$w" -eq 1000 ] && [ "$h" -eq 700 ] || e2e_fail "the window did not take 1000x700 (${w}x${h})"
e2e_enter_play
sleep 1

# 1280 x 960 at 700 / 960 is 933 wide: bars of 33 pixels each side.
e2e_shot "$E2E_TMP/play.png"
for bar in "0 0 32 700" "968 0 32 700"; do
    v=$(e2e_region "$E2E_TMP/play.png" $bar)
    read -r r g b <<<"$v"
    e2e_check "$r < 3 && $g < 3 && $b < 3" || e2e_fail "the bar at ($bar) is not black ($v)"
done
v=$(e2e_region "$E2E_TMP/play.png" 40 60 920 600)
read -r r g b <<<"$v"
e2e_check "$r + $g + $b > 60" || e2e_fail "no city inside the bars ($v)"
e2e_logical "$E2E_TMP/play.png" "$E2E_TMP/play-logical.png"
m=$(e2e_asset_mae "$E2E_TMP/play-logical.png" 10 14 "$VEXTORM_GAME_DIR/gfx/top_icons.png" 0 0 32 32 1)
e2e_check "$m < 0.12" || e2e_fail "no lightning icon at the top bar's corner (MAE $m)"
ticker=$(e2e_region "$E2E_TMP/play.png" 40 696 920 4)
read -r r g b <<<"$ticker"
e2e_check "$r < 40 && $g < 40 && $b < 40" || e2e_fail "the ticker bar is not at the window's foot ($ticker)"

e2e_strike_person resized
e2e_quit_expect_zero
echo "resized: 1000x700 shows the screen at 4:3 with bars, a click on a walker struck under the pointer"
