#!/usr/bin/env bash
# The figures of docs/performance.md's "Two cores" section, before and after side
# by side in one run, alternating, under a private Xvfb:
#   1. frames of the title and the worst play scene pinned to two cores
#      (taskset -c 0,1; BENCH_CPUS changes them), in four builds of one binary:
#      before (LP_NUM_THREADS=2, llvmpipe's own choice on two cores, and every
#      frame cleared: --clear-always 1), the threads alone, the clear alone, after;
#   2. --verify of replays the soak's player makes, pinned to one core (VERIFY_CPU,
#      by default the first of BENCH_CPUS), by the verifier that draws everything
#      (vextorm-verify-drawn, as before) and by the verifier.
# Not a test: it judges nothing. ROUNDS (3) and FRAMES (300) change the run.
#   VEXTORM_GAME_DIR=build/game VEXTORM_BUILD_DIR=build bash tests/bench/two_cores.sh
. "$(dirname "$0")/../e2e/lib.sh"
: "${VEXTORM_BUILD_DIR:?set VEXTORM_BUILD_DIR to the build directory}"

bench="$VEXTORM_BUILD_DIR/tests/bench/vextorm_bench"
cpus=${BENCH_CPUS:-0,1}
verify_cpu=${VERIFY_CPU:-${cpus%%[,-]*}}
rounds=${ROUNDS:-3}
frames=${FRAMES:-300}
load() { cut -d' ' -f1-3 /proc/loadavg; }

e2e_start_display
export vblank_mode=0 HOME="$E2E_TMP/home" XDG_CACHE_HOME="$E2E_TMP/home/.cache"
mkdir -p "$XDG_CACHE_HOME"
unset LP_NUM_THREADS

echo "== frames pinned to cores $cpus, $frames a scene after 60 to warm up, $rounds rounds; load $(load)"
printf '%-8s %-14s %-6s %9s %9s %10s\n' round build scene median p99 "over 16.7"
configs=("before:LP_NUM_THREADS=2:1" "threads:-:1" "clear:LP_NUM_THREADS=2:0" "after:-:0")
for ((r = 1; r <= rounds; r++)); do
    for c in "${configs[@]}"; do
        IFS=: read -r name env clear <<<"$c"
        envs=()
        [ "$env" != - ] && envs=("$env")
        for scene in title play; do
            env "${envs[@]}" taskset -c "$cpus" "$bench" --scene "$scene" --frames "$frames" --clear-always "$clear" \
                --game-dir "$VEXTORM_GAME_DIR" 2>/dev/null >"$E2E_TMP/out.txt" || e2e_fail "the benchmark failed"
            # The row: name, frames, mean (share %), median (share %), p99 (share %), over %...
            awk -v r="$r" -v b="$name" -v s="$scene" -v f="$frames" '$1 == "title" || $1 == "play," {
                for (i = 1; i <= NF; i++) if ($i == f) {
                    printf "%-8s %-14s %-6s %9.2f %9.2f %9.1f%%\n", r, b, s, $(i + 5), $(i + 9), $(i + 13); exit } }' \
                "$E2E_TMP/out.txt" | tee -a "$E2E_TMP/frames.txt"
        done
    done
    echo "   (load $(load))"
done
echo "== means over the rounds"
awk '{ k = $2 " " $3; m[k] += $4; p[k] += $5; o[k] += $6; n[k]++; if (!(k in seen)) { seen[k] = 1; order[++K] = k } }
    END { for (i = 1; i <= K; i++) { k = order[i]; split(k, q, " ")
        printf "%-14s %-6s median %6.2f ms, p99 %6.2f ms, over 16.7 ms %5.1f %%\n", q[1], q[2], m[k] / n[k], p[k] / n[k], o[k] / n[k] } }' \
    "$E2E_TMP/frames.txt"

echo
echo "== --verify pinned to core $verify_cpu; load $(load)"
maker="$VEXTORM_BUILD_DIR/tests/soak/replay_maker"
mkdir -p "$E2E_TMP/replays/brisk" "$E2E_TMP/replays/shift"
"$maker" "$E2E_TMP/replays/brisk" --cycles 3 --seed 31 >/dev/null
"$maker" "$E2E_TMP/replays/shift" --shift --seed 31 >/dev/null
for f in "$E2E_TMP"/replays/*/*.vxr; do
    for v in "$VEXTORM_BUILD_DIR/tests/soak/vextorm-verify-drawn" "$VEXTORM_GAME_DIR/vextorm-verify"; do
        start=$(date +%s.%N)
        line=$(taskset -c "$verify_cpu" "$v" --verify "$f")
        end=$(date +%s.%N)
        awk -v v="$(basename "$v")" -v k="$(basename "$(dirname "$f")")" -v l="$line" -v s="$start" -v e="$end" 'BEGIN {
            n = l; sub(/ frames.*/, "", n); sub(/.*, /, "", n); t = e - s
            printf "%-22s %-6s %6d frames %6.3f s %6.0fx real time: %s\n", v, k, n, t, n / 60 / t, l }'
    done
done
echo "(load $(load))"
