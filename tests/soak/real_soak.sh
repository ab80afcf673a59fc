#!/usr/bin/env bash
# The real binary for ten minutes under Xvfb, played by a random hand through
# xdotool: keys, Shift, clicks of both buttons, the wheel and mouse moves, every
# key and button held at least 50 ms, often enough Space and letters to get
# through the waits and the initials. It must still be alive at the end, print
# nothing but score lines, and end on Escape with status 0.
#   VEXTORM_SOAK_SECONDS (default 600) and VEXTORM_SOAK_SEED change the run.
. "$(dirname "$0")/../e2e/lib.sh"

duration=${VEXTORM_SOAK_SECONDS:-600}
seed=${VEXTORM_SOAK_SEED:-$(( $(date +%s) % 32768 ))}
RANDOM=$seed
e2e_log "real-binary soak: $duration s, seed $seed"

keys=(Left Right Up Down w a s d space space space Return Tab q e x z 0 7 b c m)
letters=(a b c d e f g h i j k l m n o p q r s t u v w x y z 0 1 2 3 4 5 6 7 8 9 Left Right)

# A random hold of 50 ms to about 0.5 s.
hold() { sleep "0.$(printf '%02d' $((5 + RANDOM % 45)))"; }

e2e_start_display
e2e_start_game

actions=0
start=$SECONDS
while [ $((SECONDS - start)) -lt "$duration" ]; do
    e2e_alive || e2e_fail "the game died after $((SECONDS - start)) s of random input (seed $seed)"
    case $((RANDOM % 12)) in
    0 | 1 | 2)
        k=${keys[RANDOM % ${#keys[@]}]}
        xdotool keydown "$k"; hold; xdotool keyup "$k" ;;
    3)
        k=${letters[RANDOM % ${#letters[@]}]}
        xdotool keydown "$k"; hold; xdotool keyup "$k" ;;
    4 | 5)
        xdotool mousemove $((RANDOM % 1280)) $((RANDOM % 960)) ;;
    6 | 7)
        xdotool mousedown 1; hold; xdotool mouseup 1 ;;
    8)
        xdotool mousedown 3; hold; xdotool mouseup 3 ;;
    9)
        xdotool click $((4 + RANDOM % 2)) ;;
    10)
        # Slow time, with a strike inside it now and then.
        s=Shift_L; [ $((RANDOM % 2)) -eq 0 ] && s=Shift_R
        xdotool keydown "$s"; hold
        [ $((RANDOM % 2)) -eq 0 ] && { xdotool mousedown 1; hold; xdotool mouseup 1; }
        hold; xdotool keyup "$s" ;;
    11)
        sleep 0.$((RANDOM % 10)) ;;
    esac
    actions=$((actions + 1))
done

e2e_alive || e2e_fail "the game died at the end of the soak (seed $seed)"
bad=$(grep -cvE '^-?[0-9]+$' "$E2E_OUT")
[ "$bad" -eq 0 ] || e2e_fail "stdout holds $bad lines that are not score lines"
lines=$(wc -l <"$E2E_OUT")
e2e_quit_expect_zero
echo "real soak: $actions random actions in $duration s (seed $seed), $lines score lines; alive, and Escape ended it with 0"
