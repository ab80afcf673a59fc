#!/usr/bin/env bash
# The depth-ordered pass drawn from the atlas, against the drawing the rules
# describe (every picture from its own texture, each flash in its own additive
# blend mode: vextorm_bench --rules-drawing 1), on real raylib under a private
# Xvfb. One frame of every benchmark scene and of the overlapping flashes, and a
# few of them zoomed, with other random tilts, and with the shaders in their
# GLSL 100 form (the browser's). Per pixel and channel, the two may differ
#   not at all   where no draw of the pass reaches,
#   by 1         where one draw does,
#   by 2         where several overlap,
# the count of draws coming from vextorm_bench --coverage.
#   same_picture.sh            (VEXTORM_GAME_DIR and VEXTORM_BUILD_DIR set, as by CTest)
# SAME_PICTURE_KEEP=DIR keeps the shots there.
. "$(dirname "$0")/../e2e/lib.sh"
: "${VEXTORM_BUILD_DIR:?set VEXTORM_BUILD_DIR to the build directory}"

bench="$VEXTORM_BUILD_DIR/tests/bench/vextorm_bench"
compare="$VEXTORM_BUILD_DIR/tests/bench/shot_compare"
out="${SAME_PICTURE_KEEP:-$E2E_TMP/shots}"
mkdir -p "$out"

e2e_start_display
export vblank_mode=0

cases=(
    "title" "play" "flashes" "summary" "initials"
    "play --zoom 0.7 --seed 2" "flashes --zoom 1.37 --seed 3" "flashes --zoom 2 --seed 4"
    "play --glsl 100" "flashes --glsl 100 --zoom 0.5 --seed 5"
)
# One shot; once more on a fresh display if the display went away under it (on a
# shared machine something may end every Xvfb), which says nothing of the drawing.
shoot() { # error-file bench-arguments...
    local err=$1
    shift
    "$bench" "$@" >/dev/null 2>"$err" && return 0
    kill -0 "$E2E_XVFB_PID" 2>/dev/null && ! grep -q "Failed to open display" "$err" && return 1
    e2e_log "the display went away; a fresh one"
    e2e_restart_display
    "$bench" "$@" >/dev/null 2>"$err"
}

failed=0
for c in "${cases[@]}"; do
    read -r scene args <<<"$c"
    name=$(echo "$c" | tr -c 'a-z0-9.\n' '_')
    # shellcheck disable=SC2086
    for what in rules atlas coverage; do
        case $what in
        rules) opt=(--shot "$out/$name.rules.png" --rules-drawing 1) ;;
        atlas) opt=(--shot "$out/$name.atlas.png") ;;
        coverage) opt=(--coverage "$out/$name.coverage.png") ;;
        esac
        shoot "$out/$name.$what.err" --scene "$scene" --frames 1 --warmup 5 --game-dir "$VEXTORM_GAME_DIR" $args \
            "${opt[@]}" || e2e_fail "$c: the benchmark failed: $(tail -n 3 "$out/$name.$what.err")"
    done
    grep -q "Failed to load custom shader" "$out/$name.atlas.err" && e2e_fail "$c: the atlas's shader did not build"
    echo "== $c"
    "$compare" "$out/$name.rules.png" "$out/$name.atlas.png" "$out/$name.coverage.png" || failed=$((failed + 1))
done
[ "$failed" -eq 0 ] || e2e_fail "$failed of ${#cases[@]} frames out of bounds"
echo "all ${#cases[@]} frames within bounds"
