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

# The tutorial is the generated picture; then the in-play bar's lightning icon.
e2e_through_tutorial "$VEXTORM_GAME_DIR/gfx"

bottom=$(e2e_region "$E2E_TMP/play.png" 0 952 1280 8)
read -r r g b <<<"$bottom"
e2e_check "$r < 40 && $g < 40 && $b < 40" || e2e_fail "no ticker bar in play ($bottom)"

# The title logo sits on the screen centre; in play it must be gone.
d=$(e2e_diff "$E2E_TMP/title.png" "$E2E_TMP/play.png" 340 330 600 300)
e2e_check "$d > 0.02" || e2e_fail "the title still shows in play (difference $d)"

e2e_quit_expect_zero
echo "spine: title, tutorial and play reached; Escape ended the game with status 0"
