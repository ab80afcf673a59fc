#!/usr/bin/env bash
# vextorm --replay on the real binary: a stretch the soak's player recorded plays
# in the window with the REPLAY mark; Space pauses it (the picture stands), the
# right arrow held runs it four times as fast; it ends with the verdict on stderr,
# status 0, nothing on stdout, and the record and the replays as they were. Escape
# quits it; a damaged file is refused before any window opens.
. "$(dirname "$0")/lib.sh"
: "${VEXTORM_BUILD_DIR:?set VEXTORM_BUILD_DIR to the build directory}"

frames=480   # 8 seconds at its own pace
made="$E2E_TMP/made"
mkdir -p "$made"
"$VEXTORM_BUILD_DIR/tests/soak/replay_maker" "$made" --stretch "$frames" --seed 9 >/dev/null || e2e_fail "no replay made"
stretch=$(ls "$made"/*.vxr)

e2e_make_workdir
printf 'ABC\000\000\020\341' >"$E2E_WORK/user.dat"
mkdir "$E2E_WORK/replays"
cp "$stretch" "$E2E_WORK/replays/20200101-000000-1.vxr"
snapshot() { (cd "$E2E_WORK" && find user.dat replays -printf '%p %s %T@\n' | sort && md5sum user.dat replays/*); }
before=$(snapshot)

e2e_start_display
started=$(date +%s.%N)
e2e_start_game -- --replay "$stretch"
sleep 2
e2e_shot "$E2E_TMP/playing.png"
mark=$(e2e_colour_share "$E2E_TMP/playing.png" 1040 68 230 40 230 41 55 12%)
e2e_check "$mark > 0.05" || e2e_fail "no REPLAY mark at the top right ($mark)"

# Paused, the picture stands; again, it goes on.
e2e_hold_key space
sleep 0.5
e2e_shot "$E2E_TMP/paused-a.png"
sleep 1.5
e2e_shot "$E2E_TMP/paused-b.png"
still=$(e2e_diff "$E2E_TMP/paused-a.png" "$E2E_TMP/paused-b.png" 0 0 1280 960)
e2e_check "$still < 0.0005" || e2e_fail "the paused replay still moves ($still)"
e2e_hold_key space
sleep 0.5
e2e_shot "$E2E_TMP/resumed.png"
moving=$(e2e_diff "$E2E_TMP/paused-b.png" "$E2E_TMP/resumed.png" 0 0 1280 960)
e2e_check "$moving > 0.001" || e2e_fail "the replay did not go on after the second Space ($moving)"

# The right arrow held runs the rest fast, as fast as Mesa draws on a busy machine
# (the unit test ReplayStretch.Watched... holds the rate it asks for); it ends.
xdotool keydown Right
held=$(date +%s.%N)
for _ in $(seq 1800); do
    e2e_alive || break
    sleep 0.1
done
xdotool keyup Right
ended=$(date +%s.%N)
e2e_alive && e2e_fail "the replay still plays three minutes after the right arrow went down"
wait "$E2E_GAME_PID"
status=$?
E2E_GAME_PID=
e2e_log "played for $(awk "BEGIN { print $ended - $started }") s, the last $(awk "BEGIN { print $ended - $held }") s fast"
[ "$status" -eq 0 ] || e2e_fail "the replay ended with status $status"
grep -q "^vextorm: replay stretch held: score .*, $frames frames, cut short" "$E2E_ERR" ||
    e2e_fail "no verdict on stderr: $(grep '^vextorm' "$E2E_ERR")"
[ ! -s "$E2E_OUT" ] || e2e_fail "the replay printed on stdout: $(head -n3 "$E2E_OUT")"
[ "$(snapshot)" = "$before" ] || e2e_fail "the record or the replays changed: $(diff <(echo "$before") <(snapshot))"

# Escape quits, as in the game.
e2e_start_game -- --replay "$stretch"
sleep 1
e2e_quit_expect_zero

# A damaged replay: one line, status 2, and no window.
head -c 300 "$stretch" >"$E2E_TMP/cut.vxr"
(cd "$E2E_WORK" && "$E2E_GAME_BIN" --replay "$E2E_TMP/cut.vxr") >"$E2E_OUT" 2>"$E2E_ERR"
status=$?
[ "$status" -eq 2 ] || e2e_fail "a damaged replay: status $status"
grep -q "cut.vxr: truncated" "$E2E_ERR" || e2e_fail "a damaged replay: $(cat "$E2E_ERR")"
echo "replay: played with its mark, paused, run fast, verified, nothing written; Escape quits; a damaged one refused"
