#!/usr/bin/env bash
# A whole round on the real binary: four minutes of play, the summary, the initials,
# the record in user.dat, and the next title showing it; nothing else written where
# the game was started, and no picture or sound missing. The record is user.dat in
# the working directory, or VEXTORM_E2E_RECORD (the Windows round's, under AppData).
# And the round's replay beside the record, which the desktop's --verify holds to
# the score user.dat got and to every score line the round printed, and which
# tampered copies of fail where the tampering is: for the Windows round, the proof
# that a replay made there verifies on Linux. With VEXTORM_E2E_BOARD=DIR the round
# plays on the real vextorm-board whose address DIR/url holds (the rounds' board,
# tests/board/rounds_board.sh, which other rounds share), must end verified there
# with the score the round stored, and then appends "BUILD SCORE" to DIR/played
# (BUILD is VEXTORM_E2E_BUILD, the desktop's by default).
. "$(dirname "$0")/lib.sh"

e2e_start_display
e2e_make_workdir
record=${VEXTORM_E2E_RECORD:-$E2E_WORK/user.dat}
# Only three bytes: the missing score bytes read as -1 each, so any score beats it.
printf 'QQQ' >"$record"
board_url=
board_dir=${VEXTORM_E2E_BOARD:-}
if [ -n "$board_dir" ]; then
    board_url=$(cat "$board_dir/url" 2>/dev/null) || e2e_fail "no board's address in $board_dir/url"
    [[ $board_url == http://127.0.0.1:* ]] || e2e_fail "not the rounds' board: '$board_url' in $board_dir/url"
    e2e_log "board at $board_url"
    e2e_start_game -- --board "$board_url"
else
    e2e_start_game
fi
sleep 2
e2e_enter_play
started=$(date +%s)

# A few strikes along the way so the round has a score.
for x in 300 500 700 900; do
    e2e_click 1 "$x" 540
    sleep 0.3
done

# The summary shows the final score in gold over the middle of the screen.
summary_showing() {
    e2e_shot "$E2E_TMP/poll.png"
    local share
    share=$(e2e_colour_share "$E2E_TMP/poll.png" 300 340 680 80 255 203 0 12%)
    e2e_check "$share > 0.02"
}
deadline=$((started + 420))
until summary_showing; do
    e2e_alive || e2e_fail "the game died during the round"
    [ "$(date +%s)" -lt "$deadline" ] || e2e_fail "no summary screen within 7 minutes"
    sleep 5
done
e2e_log "summary after $(($(date +%s) - started)) s of play"
cp "$E2E_TMP/poll.png" "$E2E_TMP/summary.png"

# Space leaves the summary for the initials screen: three yellow places, no gold score.
e2e_hold_key space
sleep 1
e2e_shot "$E2E_TMP/initials.png"
share=$(e2e_colour_share "$E2E_TMP/initials.png" 300 340 680 80 255 203 0 12%)
e2e_check "$share < 0.02" || e2e_fail "the summary is still up after Space"
yellow=$(e2e_colour_share "$E2E_TMP/initials.png" 340 330 600 200 253 249 0 12%)
e2e_check "$yellow > 0.005" || e2e_fail "no initials places on the screen"

e2e_type abc
sleep 3   # the two-second pause, then the file is written and the next title begins
e2e_alive || e2e_fail "the game died after the initials"

[ "$(stat -c %s "$record")" -eq 7 ] || e2e_fail "user.dat is not 7 bytes"
head -c 3 "$record" | grep -qx 'ABC' || e2e_fail "user.dat does not start with ABC: $(od -An -c "$record")"
stored=$(od -An -tu1 -j3 -N4 "$record" | awk '{ print (($1 * 256 + $2) * 256 + $3) * 256 + $4 }')
e2e_check "$stored >= 0 && $stored <= 99999999" || e2e_fail "stored score $stored out of range"
e2e_log "stored record ABC $stored"

# The round's replay, beside its user.dat: the desktop's --verify plays it again to
# the same score.
: "${VEXTORM_BUILD_DIR:?set VEXTORM_BUILD_DIR to the desktop build directory}"
verify="$VEXTORM_BUILD_DIR/game/vextorm"
replays_dir="$(dirname "$record")/replays"
replays=("$replays_dir"/*.vxr)
[ ${#replays[@]} -eq 1 ] && [ -f "${replays[0]}" ] || e2e_fail "not one replay in $replays_dir: $(ls -A "$replays_dir" 2>&1)"
replay=${replays[0]}
verdict=$("$verify" --verify "$replay") || e2e_fail "--verify: status $?: $verdict"
e2e_log "$(basename "$replay"), $(stat -c %s "$replay") bytes: $verdict"
[[ $verdict == "verified: score $stored, kills "* ]] || e2e_fail "--verify does not give the stored score $stored: $verdict"
# The verifier leaves out the drawing nothing shows; the one that draws all of it agrees.
drawn=$("$VEXTORM_BUILD_DIR/tests/soak/vextorm-verify-drawn" --verify "$replay")
[ "$drawn" = "$verdict" ] || e2e_fail "the verifier that draws everything says otherwise: $drawn"
# What it claims of the score lines is what the round printed, byte for byte.
python3 - "$replay" "$E2E_OUT" <<'EOF' || e2e_fail "the replay's score lines are not the ones the round printed"
import struct, sys
data, out = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
count, claimed = struct.unpack_from("<IQ", data, 120)
h = 14695981039346656037
for b in out:
    h = ((h ^ b) * 1099511628211) % (1 << 64)
print("score lines: %d claimed, %d printed; hash %016x claimed, %016x printed" % (count, out.count(b"\n"), claimed, h),
      file=sys.stderr)
sys.exit(0 if claimed == h and count == out.count(b"\n") else 1)
EOF
# Tampered copies, sealed again: refused with status 1 at the frame the tampering shows.
mkdir -p "$E2E_TMP/tampered"
"$VEXTORM_BUILD_DIR/tests/soak/replay_tamper" "$replay" "$E2E_TMP/tampered" >"$E2E_TMP/tampered.txt" ||
    e2e_fail "no tampered copies: $(tail -n2 "$E2E_TMP/tampered.txt")"
while read -r copy frame; do
    said=$("$verify" --verify "$E2E_TMP/tampered/$copy")
    status=$?
    e2e_log "$copy: status $status: $said"
    [ "$status" -eq 1 ] && [[ $said == "mismatch at frame $frame: "*score* ]] ||
        e2e_fail "$copy: expected status 1 and a mismatch at frame $frame"
done < <(grep '\.vxr [0-9]*$' "$E2E_TMP/tampered.txt")

# On a board: the game's own answer for the round, and the board's list, give the
# score stored, under the initials entered. Other rounds may share the board.
if [ -n "$board_url" ]; then
    for _ in $(seq 120); do
        grep -q "^vextorm: board: the round is verified, score $stored: #" "$E2E_ERR" && break
        grep -q "^vextorm: board: .*refused" "$E2E_ERR" && break
        sleep 1
    done
    grep -Eq "^vextorm: board: the round is verified, score $stored: #[0-9]+ of [0-9]+$" "$E2E_ERR" ||
        e2e_fail "the board did not verify the round's score $stored: $(grep 'board' "$E2E_ERR"; tail -n5 "$board_dir/board.err")"
    python3 - "$board_url" "$stored" <<'EOF' || e2e_fail "the board's list does not hold the round"
import json, sys, urllib.request
board = json.load(urllib.request.urlopen(sys.argv[1] + "/v1/board?period=all&limit=100", timeout=10))
print("board: %s" % board, file=sys.stderr)
sys.exit(0 if any(e["score"] == int(sys.argv[2]) and e["name"] == "ABC" for e in board["entries"]) else 1)
EOF
    echo "${VEXTORM_E2E_BUILD:-desktop} $stored" >>"$board_dir/played"
    e2e_log "the board verified the round: score $stored, ABC"
fi

# The next title's ticker shows the record in orange.
sleep 1
e2e_shot "$E2E_TMP/next_title.png"
orange=$(e2e_colour_share "$E2E_TMP/next_title.png" 0 905 1280 50 255 161 0 15%)
e2e_check "$orange > 0.01" || e2e_fail "no orange ticker text on the next title ($orange)"

e2e_quit_expect_zero
kept='gfx|sfx'
[ "$record" != "$E2E_WORK/user.dat" ] || kept="$kept|user.dat|replays"
[ -z "$board_url" ] || kept="$kept|board-token"
left=$(ls -A "$E2E_WORK" | grep -vxE "$kept" || true)
[ -z "$left" ] || e2e_fail "the game left files where it was started: $left"
missing=$(grep -E '^vextorm: .*[gs]fx' "$E2E_ERR" || true)
[ -z "$missing" ] || e2e_fail "pictures or sounds went missing: $missing"
echo "round: summary, initials ABC and score $stored saved, its replay verified and its tampered copies refused, next title shows the ticker${board_url:+, verified on the board}"
