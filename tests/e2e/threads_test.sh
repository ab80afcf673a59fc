#!/usr/bin/env bash
# The software rasteriser's threads: on a machine of at most four cores the game
# asks Mesa's llvmpipe for four (it would start one per core, and on two cores
# two of them often share one); the player's own LP_NUM_THREADS always stands;
# on more cores Mesa chooses. Counted as the game's llvmpipe threads, the cores
# given by the process's affinity, as `taskset` gives them.
. "$(dirname "$0")/lib.sh"

real_game=$E2E_GAME_BIN
E2E_GAME_BIN="$E2E_TMP/pinned"
printf '#!/bin/sh\nexec taskset -c "$GAME_CPUS" "%s" "$@"\n' "$real_game" >"$E2E_GAME_BIN"
chmod +x "$E2E_GAME_BIN"

e2e_start_display
threads_with() { # cpus [VAR=value...]: the llvmpipe threads of the game started so
    local cpus=$1 n=0
    shift
    e2e_start_game GAME_CPUS="$cpus" "$@"
    # The rasterisers start with the window's GL, before it is shown.
    for _ in $(seq 50); do
        n=$(cat /proc/"$E2E_GAME_PID"/task/*/comm 2>/dev/null | grep -c '^llvmpipe-')
        [ "$n" -gt 0 ] && break
        sleep 0.1
    done
    kill "$E2E_GAME_PID"
    wait "$E2E_GAME_PID" 2>/dev/null
    E2E_GAME_PID=
    echo "$n"
}

n=$(threads_with 0,1)
[ "$n" = 4 ] || e2e_fail "on two cores with LP_NUM_THREADS unset: $n llvmpipe threads, expected 4"
n=$(threads_with 0 LP_NUM_THREADS=2)
[ "$n" = 2 ] || e2e_fail "on one core with LP_NUM_THREADS=2: $n llvmpipe threads, expected the player's 2"
if [ "$(nproc)" -ge 6 ]; then
    n=$(threads_with 0-5)
    [ "$n" = 6 ] || e2e_fail "on six cores: $n llvmpipe threads, expected Mesa's own 6"
    echo "llvmpipe threads: 4 on two cores, the player's 2 when set, Mesa's 6 on six cores"
else
    echo "llvmpipe threads: 4 on two cores, the player's 2 when set (fewer than six cores here: Mesa's own choice not tried)"
fi
