#!/usr/bin/env bash
# At exactly 1280 x 960 the game's window draws every benchmark scene pixel for
# pixel as the direct window did (vid_direct.cpp). At twice that size the scaled
# path is crisp, every logical pixel a 2 x 2 block of one colour, and the same
# picture: Mesa rasterises a render texture upside down from a window, so a pixel
# whose centre lies exactly on an edge (a bar's border at half a pixel, a texel
# border of the zoomed ground, a tornado slice's side) may fall the other way.
# No more than 0.5 % of them may differ.
# And wherever the ground spares a frame its clear, the frame is the one cleared
# and blended as before (vextorm_bench --clear-always 1), pixel for pixel: the
# scenes at several zooms (0.3 shows past the city's edges, where the clear
# stays), straight into the window and scaled into others.
. "$(dirname "$0")/../e2e/lib.sh"
: "${VEXTORM_BUILD_DIR:?set VEXTORM_BUILD_DIR to the build directory}"

game_bench="$VEXTORM_BUILD_DIR/tests/bench/vextorm_bench"
direct_bench="$VEXTORM_BUILD_DIR/tests/window/vextorm_bench_direct"
# Room for a 2560 x 1920 window, and for 1280 x 960 with panels to spare.
e2e_start_display 2600x2000
export vblank_mode=0 HOME="$E2E_TMP/home"
mkdir -p "$HOME"

shot() { # binary scene file [options]
    local bin=$1 scene=$2 file=$3
    shift 3
    "$bin" --scene "$scene" --frames 1 --warmup 5 --shot "$file" --game-dir "$VEXTORM_GAME_DIR" "$@" \
        >/dev/null 2>"$E2E_TMP/bench.err" || e2e_fail "$(basename "$bin") --scene $scene failed: $(tail -n3 "$E2E_TMP/bench.err")"
}
differing() { compare -metric AE "$1" "$2" null: 2>&1 | awk '{ print $1 }'; }

for scene in title play summary initials; do
    shot "$direct_bench" "$scene" "$E2E_TMP/$scene-direct.png"
    shot "$game_bench" "$scene" "$E2E_TMP/$scene-game.png"
    [ "$(identify -format %wx%h "$E2E_TMP/$scene-game.png")" = 1280x960 ] || e2e_fail "$scene: the game's window is not 1280x960"
    n=$(differing "$E2E_TMP/$scene-direct.png" "$E2E_TMP/$scene-game.png")
    [ "$n" = 0 ] || e2e_fail "$scene: $n pixels differ from the direct window at 1280x960"

    shot "$game_bench" "$scene" "$E2E_TMP/$scene-2x.png" --window 2560x1920
    convert "$E2E_TMP/$scene-2x.png" -filter point -resize 50% "$E2E_TMP/$scene-2x-half.png"
    convert "$E2E_TMP/$scene-2x-half.png" -filter point -resize 200% "$E2E_TMP/$scene-2x-blocks.png"
    n=$(differing "$E2E_TMP/$scene-2x.png" "$E2E_TMP/$scene-2x-blocks.png")
    [ "$n" = 0 ] || e2e_fail "$scene: at 2560x1920, $n pixels break the 2 x 2 blocks (not crisp)"
    n=$(differing "$E2E_TMP/$scene-direct.png" "$E2E_TMP/$scene-2x-half.png")
    e2e_check "$n <= 0.005 * 1280 * 960" || e2e_fail "$scene: at 2560x1920, $n logical pixels differ from the direct window's"
    e2e_log "$scene: identical at 1280x960; at 2560x1920 crisp, $n logical pixels on exact edges differ"
done

clear_cases=(
    "title" "play" "flashes" "summary" "initials"
    "play --zoom 0.5" "play --zoom 0.3" "play --zoom 2" "flashes --zoom 1.37"
    "play --window 1000x700" "title --window 916x687" "play --zoom 0.5 --window 2560x1920"
)
for c in "${clear_cases[@]}"; do
    read -r scene args <<<"$c"
    name=clear-$(echo "$c" | tr -c 'a-z0-9.\n' '_')
    # shellcheck disable=SC2086
    shot "$game_bench" "$scene" "$E2E_TMP/$name-cleared.png" --clear-always 1 $args
    # shellcheck disable=SC2086
    shot "$game_bench" "$scene" "$E2E_TMP/$name.png" $args
    n=$(differing "$E2E_TMP/$name-cleared.png" "$E2E_TMP/$name.png")
    [ "$n" = 0 ] || e2e_fail "$c: $n pixels differ from the frame cleared and blended as before"
done
e2e_log "${#clear_cases[@]} frames without their clear identical to the cleared ones"
echo "same frames: four scenes identical to the direct window, and crisp at twice the size; frames without the clear identical"
