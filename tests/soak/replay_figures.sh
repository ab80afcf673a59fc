#!/usr/bin/env bash
# The figures of docs/performance.md's replay table, side by side in one run:
# replays of typical rounds made by the soak's player (brisk, a pointer that moves
# every frame, Shift held all through play), their sizes, how much faster than the
# round itself --verify plays each on one core, and what keeping one costs.
#   VEXTORM_BUILD_DIR=build bash tests/soak/replay_figures.sh [CORE]
set -euo pipefail
build=${VEXTORM_BUILD_DIR:?set VEXTORM_BUILD_DIR to the build directory}
core=${1:-0}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
make() { # name options...
    mkdir -p "$tmp/$1"
    "$build/tests/soak/replay_maker" "$tmp/$1" --seed 31 "${@:2}" >/dev/null
}
make brisk --cycles 3
make mouse --mouse
make shift --shift
printf '| round | frames | bytes | bytes a frame | --verify on core %s | against real time |\n|---|---|---|---|---|---|\n' "$core"
for kind in brisk mouse shift; do
    for f in "$tmp/$kind"/*.vxr; do
        start=$(date +%s.%N)
        line=$(taskset -c "$core" "$build/game/vextorm" --verify "$f")
        end=$(date +%s.%N)
        frames=$(sed -E 's/.*, ([0-9]+) frames.*/\1/' <<<"$line")
        bytes=$(stat -c %s "$f")
        awk -v k="$kind" -v fr="$frames" -v b="$bytes" -v s="$start" -v e="$end" 'BEGIN {
            t = e - s; printf "| %s | %d | %d | %.2f | %.2f s | %.0f× |\n", k, fr, b, b / fr, t, fr / 60 / t }'
    done
done
"$build/tests/bench/replay_keep_bench" "$(ls "$tmp"/brisk/*.vxr | head -n1)" 20 2>/dev/null
