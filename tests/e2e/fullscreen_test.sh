#!/usr/bin/env bash
# Fullscreen on a 1920 x 1080 monitor: F11 takes the monitor's own size, the
# screen shows at 4:3 between bars, a click strikes under the pointer, and
# Alt+Enter brings the window back, as F11 does from a fullscreen window an
# outside resize holds at another size; --fullscreen starts that way.
. "$(dirname "$0")/lib.sh"

e2e_start_display 1920x1080
e2e_start_game
[ "$E2E_WIN_W" -eq 1280 ] && [ "$E2E_WIN_H" -eq 960 ] || e2e_fail "window ${E2E_WIN_W}x${E2E_WIN_H} on a 1920x1080 screen"
sleep 1
e2e_hold_key F11
e2e_wait_size 1920 1080
read -r x y w h <<<"$(e2e_geometry)"
[ "$w" -eq 1920 ] && [ "$h" -eq 1080 ] && [ "$x" -eq 0 ] && [ "$y" -eq 0 ] ||
    e2e_fail "F11 gave ${w}x${h}+${x}+${y}, not the whole monitor"
e2e_reach_play
sleep 1

# 1280 x 960 at 1.125 is 1440 x 1080: bars of 240 pixels each side.
e2e_shot "$E2E_TMP/full.png"
e2e_bars_black "$E2E_TMP/full.png" || e2e_fail "no black bars beside the picture"
e2e_strike_person fullscreen

# On the right-hand bar, the pointer is beyond the window Alt+Enter gives back, as
# it is under a walker there: the keys after must still reach the game.
xdotool mousemove 1800 540
xdotool keydown alt keydown Return
sleep 0.15
xdotool keyup Return keyup alt
e2e_wait_size 1280 960 || {
    read -r x y w h <<<"$(e2e_geometry)"
    e2e_fail "Alt+Enter left fullscreen for ${w}x${h}, not the 1280x960 window"
}

# Fullscreen held at another size by an outside resize: F11 still brings the window back.
e2e_hold_key F11
e2e_wait_size 1920 1080 || e2e_fail "F11 did not go fullscreen again"
xdotool windowsize "$E2E_WID" 1000 700
e2e_wait_size 1000 700 || e2e_fail "the fullscreen window did not take 1000x700 from outside"
e2e_hold_key F11
e2e_wait_size 1280 960 || {
    read -r x y w h <<<"$(e2e_geometry)"
    e2e_fail "F11 on a fullscreen window resized from outside gave ${w}x${h}, not the 1280x960 window"
}
e2e_quit_expect_zero

e2e_start_game -- --fullscreen
[ "$E2E_WIN_W" -eq 1920 ] && [ "$E2E_WIN_H" -eq 1080 ] || e2e_fail "--fullscreen opened ${E2E_WIN_W}x${E2E_WIN_H}"
sleep 1
e2e_alive || e2e_fail "the game died starting in fullscreen"
e2e_quit_expect_zero
echo "fullscreen: F11 to 1920x1080 with bars, a click on a walker struck under the pointer, Alt+Enter back, F11 back from a size held from outside, --fullscreen at start"
