#!/usr/bin/env bash
# A whole round on the real binary: four minutes of play, the summary, the initials,
# the record in user.dat, and the next title showing it; nothing else written where
# the game was started, and no picture or sound missing. The record is user.dat in
# the working directory, or VEXTORM_E2E_RECORD (the Windows round's, under AppData).
. "$(dirname "$0")/lib.sh"

e2e_start_display
e2e_make_workdir
record=${VEXTORM_E2E_RECORD:-$E2E_WORK/user.dat}
# Only three bytes: the missing score bytes read as -1 each, so any score beats it.
printf 'QQQ' >"$record"
e2e_start_game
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

# The next title's ticker shows the record in orange.
sleep 1
e2e_shot "$E2E_TMP/next_title.png"
orange=$(e2e_colour_share "$E2E_TMP/next_title.png" 0 905 1280 50 255 161 0 15%)
e2e_check "$orange > 0.01" || e2e_fail "no orange ticker text on the next title ($orange)"

e2e_quit_expect_zero
kept='gfx|sfx'
[ "$record" != "$E2E_WORK/user.dat" ] || kept="$kept|user.dat"
left=$(ls -A "$E2E_WORK" | grep -vxE "$kept" || true)
[ -z "$left" ] || e2e_fail "the game left files where it was started: $left"
missing=$(grep -E '^vextorm: .*[gs]fx' "$E2E_ERR" || true)
[ -z "$missing" ] || e2e_fail "pictures or sounds went missing: $missing"
echo "round: summary, initials ABC and score $stored saved, next title shows the ticker"
