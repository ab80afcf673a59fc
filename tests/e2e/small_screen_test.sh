#!/usr/bin/env bash
# A 1366 x 768 laptop screen: the window opens at the largest 4:3 size that fits
# with room for panels, the whole logical screen shows in it, scaled, and a click
# on a walker strikes under the pointer.
. "$(dirname "$0")/lib.sh"

e2e_start_display 1366x768
e2e_start_game
[ "$E2E_WIN_W" -eq 916 ] && [ "$E2E_WIN_H" -eq 687 ] || e2e_fail "window ${E2E_WIN_W}x${E2E_WIN_H}, expected 916x687"
e2e_check "$E2E_WIN_X >= 0 && $E2E_WIN_Y >= 0 && $E2E_WIN_X + $E2E_WIN_W <= 1366 && $E2E_WIN_Y + $E2E_WIN_H <= 768" ||
    e2e_fail "the window at ${E2E_WIN_X},${E2E_WIN_Y} does not fit the screen"
sleep 2

# The title's top bar and the ticker bar, whole: seen in the picture brought back
# to the logical screen's size.
e2e_shot "$E2E_TMP/title.png"
e2e_logical "$E2E_TMP/title.png" "$E2E_TMP/title-logical.png"
banner=$(e2e_colour_share "$E2E_TMP/title-logical.png" 100 14 1080 32 253 249 0 12%)
e2e_check "$banner > 0.05" || e2e_fail "no banner text on the top bar ($banner)"
ticker=$(e2e_colour_share "$E2E_TMP/title-logical.png" 0 905 1280 50 255 161 0 15%)
e2e_check "$ticker > 0.01" || e2e_fail "no ticker text at the bottom ($ticker)"
bottom=$(e2e_region "$E2E_TMP/title.png" 0 $((E2E_WIN_H - 4)) "$E2E_WIN_W" 4)
read -r r g b <<<"$bottom"
e2e_check "$r < 40 && $g < 40 && $b < 40" || e2e_fail "the ticker bar's dark foot is not the window's last rows ($bottom)"

# The in-play bar's lightning icon, whole in the corner, is how play is recognised.
e2e_reach_play
e2e_strike_person small
e2e_quit_expect_zero
echo "small screen: 916x687 window, top bar and ticker whole, a click on a walker struck under the pointer"
