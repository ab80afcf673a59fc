#!/usr/bin/env bash
# The real binary from start to play: title, tutorial, play, then Escape.
. "$(dirname "$0")/lib.sh"

e2e_start_display
e2e_start_game
sleep 2
e2e_shot "$E2E_TMP/title.png"

# The ticker bar darkens the bottom of the screen in every phase.
bottom=$(e2e_region "$E2E_TMP/title.png" 0 952 1280 8)
read -r r g b <<<"$bottom"
e2e_check "$r < 40 && $g < 40 && $b < 40" || e2e_fail "no ticker bar on the title ($bottom)"

e2e_hold_key space
sleep 1.5
e2e_alive || e2e_fail "the game died leaving the title"
gfx="$VEXTORM_GAME_DIR/gfx"
m=$(e2e_wait_for_tutorial "$E2E_TMP/tutorial.png" "$gfx")
e2e_check "$m < 0.03" || e2e_fail "the tutorial on screen is not the generated picture (MAE $m)"

e2e_hold_key space
sleep 1.5
e2e_alive || e2e_fail "the game died leaving the tutorial"

# The in-play bar: the lightning icon at (10, 14) as generated, on its dark backing.
m=$(e2e_wait_for_play "$E2E_TMP/play.png")
e2e_check "$m < 0.04" || e2e_fail "no lightning icon on the in-play bar (MAE $m)"

bottom=$(e2e_region "$E2E_TMP/play.png" 0 952 1280 8)
read -r r g b <<<"$bottom"
e2e_check "$r < 40 && $g < 40 && $b < 40" || e2e_fail "no ticker bar in play ($bottom)"

# The title logo sits on the screen centre; in play it must be gone.
d=$(e2e_diff "$E2E_TMP/title.png" "$E2E_TMP/play.png" 340 330 600 300)
e2e_check "$d > 0.02" || e2e_fail "the title still shows in play (difference $d)"

e2e_quit_expect_zero
echo "spine: title, tutorial and play reached; Escape ended the game with status 0"
