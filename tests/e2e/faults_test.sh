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

# --help and --version whose output goes nowhere: a full device, or a closed stdout.
for option in --help --version; do
    "$VEXTORM_GAME_DIR/vextorm" "$option" >/dev/full 2>"$E2E_TMP/full.err"
    rc=$?
    [ "$rc" -eq 1 ] || e2e_fail "$option to /dev/full exited with $rc"
    "$VEXTORM_GAME_DIR/vextorm" "$option" >&- 2>"$E2E_TMP/closed.err"
    rc=$?
    [ "$rc" -eq 1 ] || e2e_fail "$option with stdout closed exited with $rc"
    grep -q "cannot write to standard output" "$E2E_TMP/full.err" && grep -q "cannot write to standard output" "$E2E_TMP/closed.err" ||
        e2e_fail "$option: nothing said of the lost output"
done
"$VEXTORM_GAME_DIR/vextorm" --version >/dev/null || e2e_fail "--version to /dev/null failed"
echo "--help and --version: status 1 when their output cannot be written"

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

# ---------------------------------------------------------------- hostile working directories
# A table of working directories and standard streams a hostile tester tried. Each
# row: the directory made, the game started in it, taken into play with strikes and
# tornadoes, then quit with Escape: it must end by itself with status 0, leave the
# directory as it found it, and name a damaged asset in one line on stderr. Rows run
# one after another, each in a subshell, so a failing row does not stop the others.

# The real pictures and sounds, each its own link, so a row can put a damaged file in one's place.
hostile_workdir() {
    rm -rf "$E2E_WORK"
    mkdir -p "$E2E_WORK/gfx" "$E2E_WORK/sfx"
    local f
    for f in "$VEXTORM_GAME_DIR"/gfx/* "$VEXTORM_GAME_DIR"/sfx/*; do
        ln -s "$f" "$E2E_WORK/${f#"$VEXTORM_GAME_DIR"/}"
    done
}
asset() { rm -f "$E2E_WORK/$1"; echo "$E2E_WORK/$1"; }

be32() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 >> 24 & 255)) $(($1 >> 16 & 255)) $(($1 >> 8 & 255)) $(($1 & 255)))"; }

# A 1 x 1 picture whose image data inflates to 64 MiB of zeros (gzip's deflate stream
# in zlib's frame; neither raylib nor the check reads the CRCs or the Adler sum).
make_bomb() {
    local raw="$E2E_TMP/bomb.deflate"
    head -c $((64 << 20)) /dev/zero | gzip -9 -n | tail -c +11 | head -c -8 >"$raw"
    {
        printf '\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00\x00\x00\x00\x00'
        be32 $(($(stat -c %s "$raw") + 6))
        printf 'IDAT\x78\xda'
        cat "$raw"
        printf '\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00IEND\xaeB`\x82'
    } >"$1"
}

# A font picture of 300 glyph boxes, 2 x 3 each, on the key colour.
make_crowded_font() {
    local draw="" i
    for ((i = 0; i < 300; i++)); do draw+="rectangle $((1 + 3 * i)),1 $((2 + 3 * i)),3 "; done
    convert -size 901x5 xc:magenta -fill white -draw "$draw" "png32:$1"
}

# The rows: name | setup | how the game is started | a line stderr must hold.
# Start modes: plain (no sound device), sound (a null sound device, so WAVs are read),
# stdout_closed, stdin_closed, stderr_closed, stdout_broken (a reader that leaves after
# one line), stdout_stalled (a reader that never reads, its pipe already full).
row_record_dir() { mkdir "$E2E_WORK/user.dat"; }
row_record_fifo() { mkfifo "$E2E_WORK/user.dat"; }
row_record_socket() { perl -MSocket -e 'socket(S, PF_UNIX, SOCK_STREAM, 0) && bind(S, pack_sockaddr_un($ARGV[0])) or die "$!"' "$E2E_WORK/user.dat"; }
row_record_device() {
    if [ "$(id -u)" -eq 0 ]; then mknod "$E2E_WORK/user.dat" c 1 5; else ln -s /dev/zero "$E2E_WORK/user.dat"; fi
}
row_record_device_link() { ln -s /dev/zero "$E2E_WORK/user.dat"; }
row_record_dangling() { ln -s nowhere/user.dat "$E2E_WORK/user.dat"; }
row_record_loop() { ln -s user.dat "$E2E_WORK/user.dat"; }
row_font_dot() { convert -size 1x1 xc:magenta "png32:$(asset gfx/16x_bubble.png)"; }
row_font_crowded() { make_crowded_font "$(asset gfx/16x_bubble.png)"; }
row_wav_lying() {
    local f
    f=$(asset sfx/001.wav)
    cp "$VEXTORM_GAME_DIR/sfx/001.wav" "$f"
    printf '\xff\xff\xff\x7f' | dd of="$f" bs=1 seek=40 conv=notrunc status=none
}
row_wav_header() { head -c 44 "$VEXTORM_GAME_DIR/sfx/001.wav" >"$(asset sfx/001.wav)"; }
row_wav_fifo() { mkfifo "$(asset sfx/002.wav)"; }
row_png_gif() { convert -size 4x4 xc:red "gif:$(asset gfx/ground.png)"; }
row_png_hdr() { convert -size 4x4 xc:red "hdr:$(asset gfx/ground.png)"; }
row_png_cut() { head -c 1000 "$VEXTORM_GAME_DIR/gfx/ground.png" >"$(asset gfx/ground.png)"; }
row_png_bomb() { make_bomb "$(asset gfx/title.png)"; }
row_png_fifo() { mkfifo "$(asset gfx/ground.png)"; }
row_png_dir() { mkdir "$(asset gfx/ground.png)"; }
row_png_empty() { : >"$(asset gfx/ground.png)"; }
row_png_huge() { truncate -s 1G "$(asset gfx/ground.png)"; }
row_png_vast() { convert -size 4096x4096 xc:red "png24:$(asset gfx/ground.png)"; }
row_streams() { :; }

rows=(
    "user.dat is a directory|row_record_dir|plain|"
    "user.dat is a FIFO|row_record_fifo|plain|"
    "user.dat is a socket|row_record_socket|plain|"
    "user.dat is a character device|row_record_device|plain|"
    "user.dat is a link to a device|row_record_device_link|plain|"
    "user.dat is a dangling link|row_record_dangling|plain|"
    "user.dat is a link to itself|row_record_loop|plain|"
    "the font is a 1 x 1 picture|row_font_dot|plain|vextorm: gfx/16x_bubble.png: it holds no glyph; the default font is used"
    "the font has 300 glyph boxes|row_font_crowded|plain|vextorm: gfx/16x_bubble.png: it holds more than 256 glyphs; the default font is used"
    "a WAV's data size says 0x7fffffff|row_wav_lying|sound|vextorm: sfx/001.wav: a chunk runs past the end of the file; its sound stays silent"
    "a WAV cut to its 44-byte header|row_wav_header|sound|vextorm: sfx/001.wav: its RIFF size does not fit the file; its sound stays silent"
    "a WAV is a FIFO|row_wav_fifo|sound|vextorm: sfx/002.wav: not a regular file; its sound stays silent"
    "a picture is a GIF|row_png_gif|plain|vextorm: gfx/ground.png: not a PNG picture"
    "a picture is an HDR|row_png_hdr|plain|vextorm: gfx/ground.png: not a PNG picture"
    "a picture is cut short|row_png_cut|plain|vextorm: gfx/ground.png: a chunk runs past the end of the file"
    "a picture inflates to 64 MiB|row_png_bomb|plain|vextorm: gfx/title.png: its image data inflates past the picture's size"
    "a picture is a FIFO|row_png_fifo|plain|vextorm: gfx/ground.png: not a regular file"
    "a picture is a directory|row_png_dir|plain|vextorm: gfx/ground.png: not a regular file"
    "a picture is empty|row_png_empty|plain|vextorm: gfx/ground.png: empty"
    "a picture is a sparse 1 GiB file|row_png_huge|plain|vextorm: gfx/ground.png: larger than 16 MiB"
    "a picture is a valid 4096 x 4096 PNG|row_png_vast|plain|vextorm: gfx/ground.png: it has more than 1048576 pixels"
    "stdout closed|row_streams|stdout_closed|"
    "stdin closed|row_streams|stdin_closed|"
    "stderr closed|row_streams|stderr_closed|"
    "stdout a pipe whose reader leaves after one line|row_streams|stdout_broken|"
    "stdout a pipe whose reader never reads|row_streams|stdout_stalled|"
    "stdout and stderr on one pipe (2>&1)|row_streams|shared_pipe|"
)

# Starts the game in $E2E_WORK with the row's standard streams; as e2e_start_game.
hostile_start() {
    local mode=$1 home="$E2E_TMP/home" alsa="$E2E_TMP/no-alsa.conf"
    [ "$mode" = sound ] && { home="$E2E_TMP/nullhome"; alsa=/usr/share/alsa/alsa.conf; }
    local game=(env HOME="$home" ALSA_CONFIG_PATH="$alsa" "$VEXTORM_GAME_DIR/vextorm")
    cd "$E2E_WORK" || exit 1
    case $mode in
    stdout_closed) "${game[@]}" >&- 2>"$E2E_ERR" & ;;
    stdin_closed) "${game[@]}" <&- >"$E2E_OUT" 2>"$E2E_ERR" & ;;
    stderr_closed) "${game[@]}" >"$E2E_OUT" 2>&- & ;;
    stdout_broken) "${game[@]}" > >(head -n 1 >"$E2E_OUT") 2>"$E2E_ERR" & ;;
    shared_pipe) "${game[@]}" > >(cat >"$E2E_OUT") 2>&1 & ;;
    stdout_stalled) "${game[@]}" >"$E2E_TMP/stalled" 2>"$E2E_ERR" & ;;
    *) "${game[@]}" >"$E2E_OUT" 2>"$E2E_ERR" & ;;
    esac
    E2E_GAME_PID=$!
    cd - >/dev/null || exit 1
    echo "$E2E_GAME_PID" >"$E2E_TMP/row.pid"
    E2E_WID=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vextorm$' 2>/dev/null | head -n1)
    [ -n "$E2E_WID" ] || e2e_fail "the game window did not appear"
    xdotool mousemove 640 480
}

# Strikes along the street, one a second as they recharge, for about the given time.
hostile_strikes() {
    local i
    for ((i = 0; i < $1; i++)); do
        e2e_click 1 $((300 + (i * 170) % 700)) $((420 + (i * 90) % 240))
        sleep 0.8
    done
}

# The names, kinds and inodes in the working directory, to see nothing was made or replaced.
hostile_listing() { find "$E2E_WORK" -maxdepth 2 -printf '%P %y %i\n' 2>/dev/null | sort; }

hostile_row() { # name setup mode line
    local name=$1 setup=$2 mode=$3 line=$4
    hostile_workdir
    : >"$E2E_OUT"
    : >"$E2E_ERR"
    "$setup" || e2e_fail "could not set up: $name"
    if [ "$mode" = stdout_stalled ]; then
        # A reader that holds the pipe and never reads: this shell. It is filled first.
        rm -f "$E2E_TMP/stalled"
        mkfifo "$E2E_TMP/stalled"
        exec 8<>"$E2E_TMP/stalled"
        dd if=/dev/zero of="$E2E_TMP/stalled" bs=4096 count=1024 oflag=nonblock status=none 2>/dev/null
    fi
    local before
    before=$(hostile_listing)
    hostile_start "$mode"
    sleep 0.5
    e2e_enter_play
    e2e_click 3 380 400
    e2e_click 3 760 400
    case $mode in
    stdout_*) hostile_strikes 12 ;;  # enough hits for score lines, as in the powers test
    *) hostile_strikes 2 ;;
    esac
    e2e_alive || e2e_fail "the game died"
    if [ "$mode" = shared_pipe ]; then
        # The description stdout and stderr share, and the shell's pipeline with them, stays blocking.
        local flags
        flags=$(awk '$1 == "flags:" { print $2 }' "/proc/$E2E_GAME_PID/fdinfo/1")
        [ $((0$flags & 04000)) -eq 0 ] || e2e_fail "stdout's shared description was made non-blocking (flags $flags)"
    fi
    e2e_quit_expect_zero
    [ "$(hostile_listing)" = "$before" ] || e2e_fail "the working directory changed: $(diff <(echo "$before") <(hostile_listing) | head -n 4)"
    if [ -n "$line" ]; then
        grep -qxF "$line" "$E2E_ERR" || e2e_fail "stderr lacks the line: $line"
        [ "$(grep -c '^vextorm: ' "$E2E_ERR")" -eq 1 ] || e2e_fail "more than one line about the assets on stderr"
    fi
    # Without a sound device no WAV is ever read: those rows would test nothing.
    if [ "$mode" = sound ] && grep -q "Failed to initialize playback device" "$E2E_ERR"; then
        e2e_fail "the null sound device did not open"
    fi
    case $mode in
    stdout_broken) grep -qE '^-?[0-9]+$' "$E2E_OUT" || e2e_fail "no score line reached the reader" ;;
    plain | sound | stdin_closed | stderr_closed)
        bad=$(grep -cvE '^-?[0-9]+$' "$E2E_OUT" || true)
        [ "$bad" -eq 0 ] || e2e_fail "standard output holds something besides score lines" ;;
    esac
}

failed=0
for row in "${rows[@]}"; do
    IFS='|' read -r name setup mode line <<<"$row"
    started=$SECONDS
    if (hostile_row "$name" "$setup" "$mode" "$line"); then
        echo "hostile: $name: into play, quit with status 0 ($((SECONDS - started)) s)"
    else
        echo "FAIL: hostile: $name" >&2
        failed=$((failed + 1))
    fi
    # A row that failed may have left its game behind.
    [ -s "$E2E_TMP/row.pid" ] && kill -9 "$(cat "$E2E_TMP/row.pid")" 2>/dev/null
    : >"$E2E_TMP/row.pid"
    exec 8<&-
done
[ "$failed" -eq 0 ] || e2e_fail "$failed of ${#rows[@]} hostile rows failed"
echo "hostile working directories: all ${#rows[@]} rows played and quit with status 0"
