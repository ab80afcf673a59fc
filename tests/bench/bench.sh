#!/usr/bin/env bash
# Every performance figure of docs/performance.md in one run, under a private Xvfb:
#   1. the frame table of the fixed scenes on real raylib (with the probe loaded,
#      for draw calls and allocations per frame),
#   2. the game's own CPU cost in the worst scene counted by callgrind,
#   3. one simulation tick at a full pool through the double: median, and its
#      instruction count from callgrind; the draw calls raylib makes of the scene,
#   4. the time from process start to the first frame of the real binary,
#   5. allocations and draw calls per frame of the real binary in play.
# Needs VEXTORM_GAME_DIR and VEXTORM_BUILD_DIR (the bench target sets both).
# BENCH_FRAMES (600) sets the frames per scene; BENCH_HOLD=600 adds the ten-minute
# run of the worst scene at the game's own 60 fps limit.
. "$(dirname "$0")/../e2e/lib.sh"
: "${VEXTORM_BUILD_DIR:?set VEXTORM_BUILD_DIR to the build directory}"

bench_dir="$VEXTORM_BUILD_DIR/tests/bench"
probe="$bench_dir/libvextorm_probe.so"
frames=${BENCH_FRAMES:-600}
cores=$(nproc)

# Instructions from a callgrind output file: the totals line.
callgrind_total() { awk '/^(summary|totals):/ { print $2; exit }' "$1"; }

e2e_start_display
export vblank_mode=0  # Mesa: never wait for a vertical blank
# Mesa keeps its shader cache under the home directory; one of our own, kept warm.
export HOME="$E2E_TMP/home" XDG_CACHE_HOME="$E2E_TMP/home/.cache"
mkdir -p "$XDG_CACHE_HOME"

echo "== machine: $cores cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "== renderer: Mesa's llvmpipe on Xvfb ($(dpkg-query -W -f='${Version}' libgl1-mesa-dri 2>/dev/null || echo '?'))"

echo "== 1. frames per scene ($frames each, after 60 to warm up), vsync off, no frame limit"
LD_PRELOAD="$probe" "$bench_dir/vextorm_bench" --frames "$frames" --game-dir "$VEXTORM_GAME_DIR" 2>"$E2E_TMP/bench.err" ||
    e2e_fail "the benchmark failed: $(tail -n 5 "$E2E_TMP/bench.err")"

echo
echo "== 2. the game's CPU cost in the worst play scene, by callgrind (LP_NUM_THREADS=0)"
cg_frames=8
for what in game frame; do
    out="$E2E_TMP/callgrind.$what"
    LP_NUM_THREADS=0 valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out" \
        "$bench_dir/vextorm_bench" --scene play --frames $cg_frames --warmup 3 --callgrind $what \
        --game-dir "$VEXTORM_GAME_DIR" >/dev/null 2>"$E2E_TMP/callgrind.$what.err" ||
        e2e_fail "callgrind of the frame failed: $(tail -n 5 "$E2E_TMP/callgrind.$what.err")"
    total=$(callgrind_total "$out")
    case $what in
    game) echo "game's own CPU (update_and_render less EndDrawing): $((total / cg_frames)) instructions per frame" ;;
    frame) echo "whole frame, raylib and llvmpipe on one thread included: $((total / cg_frames)) instructions per frame" ;;
    esac
done
# Self cost by object: the game's own code against raylib's batching and Mesa
# (llvmpipe's JIT-compiled code has no object, and its memcpy is libc's).
callgrind_annotate --inclusive=no --threshold=100 "$E2E_TMP/callgrind.game" 2>/dev/null |
    awk -v frames=$cg_frames '/\[/ { gsub(",", "", $1); obj = $NF
        if (obj ~ /vextorm_bench/) game += $1; else if (obj ~ /libraylib/) rl += $1; else mesa += $1 }
        END { printf "  of which the game'"'"'s own code %d, raylib %d, Mesa, its JIT code and libc %d per frame\n",
              game / frames, rl / frames, mesa / frames }'
echo
echo "== 3. one simulation tick at a full pool, through the test double"
"$bench_dir/scene_tick" --game-dir "$VEXTORM_GAME_DIR" 2>&1 || e2e_fail "scene_tick failed"
ticks=200
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$E2E_TMP/callgrind.tick" \
    "$bench_dir/scene_tick" --game-dir "$VEXTORM_GAME_DIR" --callgrind $ticks >/dev/null 2>"$E2E_TMP/callgrind.tick.err" ||
    e2e_fail "callgrind of the tick failed"
echo "tick: $(($(callgrind_total "$E2E_TMP/callgrind.tick") / ticks)) instructions per tick (callgrind)"
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$E2E_TMP/callgrind.double" \
    "$bench_dir/scene_tick" --game-dir "$VEXTORM_GAME_DIR" --callgrind-frame 50 >/dev/null 2>"$E2E_TMP/callgrind.double.err" ||
    e2e_fail "callgrind of the frame on the double failed"
echo "game: $(($(callgrind_total "$E2E_TMP/callgrind.double") / 50)) instructions per whole frame on the double (callgrind)"

echo
echo "== 4. process start to the first frame of the real binary (warm shader cache)"
e2e_make_workdir
times=()
for run in 0 1 2 3 4 5 6; do
    t0=$(date +%s%N)
    (cd "$E2E_WORK" && VEXTORM_PROBE_T0=$t0 VEXTORM_PROBE_FIRST_FRAME=1 VEXTORM_PROBE_OUT="$E2E_TMP/first.txt" \
        LD_PRELOAD="$probe" ALSA_CONFIG_PATH="$E2E_TMP/no-alsa.conf" "$VEXTORM_GAME_DIR/vextorm" >/dev/null 2>&1)
    ms=$(awk '{ print $4 }' "$E2E_TMP/first.txt")
    # The first run fills the cache.
    [ "$run" -gt 0 ] && times+=("$ms")
done
printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "first frame: median %.1f ms of %d runs (%.1f .. %.1f)\n", v[int((NR + 1) / 2)], NR, v[1], v[NR] }'

echo
echo "== 5. the real binary in play: allocations and draw calls per frame"
bash "$(dirname "$0")/play_probe.sh" --report-only || e2e_fail "the probe run in play failed"

if [ -n "${BENCH_HOLD:-}" ]; then
    echo
    echo "== the worst play scene at the game's own limit of 60 fps for $BENCH_HOLD s"
    "$bench_dir/vextorm_bench" --hold "$BENCH_HOLD" --game-dir "$VEXTORM_GAME_DIR" 2>/dev/null
fi
