#!/usr/bin/env bash
# Faults that must not crash the game: no display, a null sound device, no assets.
. "$(dirname "$0")/lib.sh"

# No display: one clear line on stderr and a non-zero status, not a crash.
set +e
(cd "$E2E_TMP" && env -u DISPLAY "$VEXTORM_GAME_DIR/vextorm" >"$E2E_TMP/nodisp.out" 2>"$E2E_TMP/nodisp.err")
rc=$?
set +e
[ "$rc" -ne 0 ] && [ "$rc" -lt 128 ] || e2e_fail "without a display the game exited with $rc"
grep -q "could not open a window" "$E2E_TMP/nodisp.err" || e2e_fail "no clear message without a display"
[ -s "$E2E_TMP/nodisp.out" ] && e2e_fail "standard output is not empty without a display"
echo "no display: status $rc, message given"

e2e_start_display

# A sound device that takes the audio and plays nothing.
mkdir -p "$E2E_TMP/nullhome"
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$E2E_TMP/nullhome/.asoundrc"
e2e_make_workdir
(cd "$E2E_WORK" && exec env HOME="$E2E_TMP/nullhome" "$VEXTORM_GAME_DIR/vextorm" >"$E2E_OUT" 2>"$E2E_ERR") &
E2E_GAME_PID=$!
timeout 20 xdotool search --sync --onlyvisible --name '^Vextorm$' >/dev/null || e2e_fail "no window with a null sound device"
xdotool mousemove 640 480
sleep 2
e2e_alive || e2e_fail "the game died with a null sound device"
e2e_quit_expect_zero
echo "null sound device: ran and quit with status 0"

# No sound device at all, and no gfx/ or sfx/: empty textures, silent sounds, runs on.
rm -rf "$E2E_WORK"
mkdir -p "$E2E_WORK"
e2e_start_game
sleep 1
e2e_hold_key space
sleep 1.2
e2e_hold_key space
sleep 1.2
e2e_click 1 640 480
e2e_click 3 700 500
sleep 1
e2e_alive || e2e_fail "the game died without its assets"
e2e_quit_expect_zero
echo "no sound device, no assets: ran into play and quit with status 0"
