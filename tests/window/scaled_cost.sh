#!/usr/bin/env bash
# What the scaled path costs on Mesa's software renderer, side by side with the
# direct path in one run: the frame benchmark's title and worst play scenes in
# windows of several sizes, the sizes taken in turn ROUNDS times so the machine's
# load falls on all alike. Not a test; docs/performance.md has the figures.
#   VEXTORM_GAME_DIR=build/game VEXTORM_BUILD_DIR=build bash tests/window/scaled_cost.sh
#   ROUNDS (3) and FRAMES (300) change the run; BENCH_CPUS (e.g. 0,1) pins it to those cores.
. "$(dirname "$0")/../e2e/lib.sh"
: "${VEXTORM_BUILD_DIR:?set VEXTORM_BUILD_DIR to the build directory}"

bench="$VEXTORM_BUILD_DIR/tests/bench/vextorm_bench"
rounds=${ROUNDS:-3}
frames=${FRAMES:-300}
pin=()
[ -n "${BENCH_CPUS:-}" ] && pin=(taskset -c "$BENCH_CPUS")
e2e_start_display 2600x2000
export vblank_mode=0 HOME="$E2E_TMP/home"
mkdir -p "$HOME"

# The direct path, then the scaled one: one row taller, where the extra pass is
# all that differs; the laptop window; a resized one with bars; a 1920 x 1080
# fullscreen; twice the size (crisp).
sizes=(1280x960 1280x961 916x687 1000x700 1920x1080 2560x1920)
: >"$E2E_TMP/runs.txt"
for ((r = 1; r <= rounds; r++)); do
    for size in "${sizes[@]}"; do
        for scene in title play; do
            "${pin[@]}" "$bench" --scene "$scene" --frames "$frames" --window "$size" --game-dir "$VEXTORM_GAME_DIR" \
                2>/dev/null >"$E2E_TMP/out.txt" || e2e_fail "the benchmark failed at $size"
            # The table's row: the scene's name, then frames, mean, "(", share, "%)", median...
            awk -v size="$size" -v scene="$scene" '$1 == "title" || $1 == "play," {
                for (i = 1; i <= NF; i++) if ($i == "'"$frames"'") { print size, scene, $(i + 1), $(i + 5); exit } }' \
                "$E2E_TMP/out.txt" >>"$E2E_TMP/runs.txt"
        done
    done
done
echo "$(nproc) cores${BENCH_CPUS:+, pinned to $BENCH_CPUS}; $rounds rounds of $frames frames per size and scene"
awk '{ key = $1 " " $2; mean[key] += $3; median[key] += $4; n[key]++; if (!(key in seen)) { seen[key] = 1; order[++k] = key } }
    END {
        printf "%-10s %-6s %10s %12s %10s\n", "window", "scene", "mean ms", "median ms", "vs direct"
        for (i = 1; i <= k; i++) {
            split(order[i], p, " ")
            m = mean[order[i]] / n[order[i]]; d = mean["1280x960 " p[2]] / n["1280x960 " p[2]]
            printf "%-10s %-6s %10.2f %12.2f %9.2fx\n", p[1], p[2], m, median[order[i]] / n[order[i]], m / d
        }
    }' "$E2E_TMP/runs.txt"
