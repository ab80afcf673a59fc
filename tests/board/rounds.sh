#!/usr/bin/env bash
# The board tests' rounds, made once per run by the soak's player on the headless
# build: an honest round on each of the test seeds, and one whose carried state is
# not the board's. Usage: rounds.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$1 out=$2
maker="$build/tests/soak/replay_maker"
rm -rf "$out"
mkdir -p "$out"
make_round() {  # NAME PLAYER_SEED BOARD_SEED [--carry F=N]
    local name=$1 player=$2 seed=$3 dir="$out/$1.d"
    shift 3
    mkdir -p "$dir"
    "$maker" "$dir" --seed "$player" --board-seed "$seed" "$@" >/dev/null
    mv "$dir"/*.vxr "$out/$name.vxr"
    rmdir "$dir"
}
pids=()
make_round seed-1001 1 1001 & pids+=($!)
make_round seed-1002 2 1002 & pids+=($!)
make_round seed-1003 3 1003 & pids+=($!)
make_round carried-1001 1 1001 --carry b_ticks=7 & pids+=($!)
for p in "${pids[@]}"; do wait "$p"; done
ls "$out"
