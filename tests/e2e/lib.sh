# Shared helpers for the end-to-end tests: a private Xvfb display, the real game in a
# temporary working directory, real input through xdotool, and screenshots.
# Source it from a *_test.sh script; it cleans up after itself on exit.
set -u

: "${VEXTORM_GAME_DIR:?set VEXTORM_GAME_DIR to the directory holding vextorm, gfx/ and sfx/}"

E2E_TMP=$(mktemp -d /tmp/vextorm-e2e.XXXXXX)
E2E_XVFB_PID=
E2E_GAME_PID=
E2E_WID=
E2E_WIN_X= E2E_WIN_Y= E2E_WIN_W= E2E_WIN_H=  # where the game put its window, before e2e_start_game moves it
E2E_GAME_BIN="${VEXTORM_GAME_BIN:-$VEXTORM_GAME_DIR/vextorm}"  # what e2e_start_game runs (the Windows tests: a wrapper)
E2E_WORK="$E2E_TMP/work"
E2E_OUT="$E2E_TMP/stdout.txt"
E2E_ERR="$E2E_TMP/stderr.txt"

e2e_log() { echo "[$(date +%T)] $*" >&2; }
e2e_fail() {
    echo "FAIL: $*" >&2
    [ -f "$E2E_ERR" ] && { echo "--- game stderr (last lines)" >&2; grep -v '^ALSA' "$E2E_ERR" | tail -n 15 >&2; }
    # Under wine a crash's backtrace comes on the game's stdout (tests/windows/prepare.sh).
    [ -f "$E2E_OUT" ] && grep -q '^Unhandled exception' "$E2E_OUT" &&
        { echo "--- crash report" >&2; sed -n '/^Unhandled exception/,/^Modules:/p' "$E2E_OUT" >&2; }
    exit 1
}

e2e_cleanup() {
    [ -n "$E2E_GAME_PID" ] && kill "$E2E_GAME_PID" 2>/dev/null
    [ -n "$E2E_XVFB_PID" ] && kill "$E2E_XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    if [ -n "${E2E_KEEP:-}" ]; then echo "kept $E2E_TMP" >&2; else rm -rf "$E2E_TMP"; fi
}
trap e2e_cleanup EXIT

# Xvfb picks a free display itself and tells us which, so parallel tests never collide.
# The default screen holds the 1280 x 960 window with room for a desktop's panels,
# so the game opens it at that size, as on any desktop that holds it.
# No reset when the last client leaves: a test's next program (a second game, the
# next screenshot) connecting while the server resets was refused the display.
e2e_start_display() { # [WxH]
    local fifo="$E2E_TMP/displayfd"
    : > "$fifo"
    Xvfb -displayfd 3 -screen 0 "${1:-1280x1040}x24" -nolisten tcp -noreset 3>"$fifo" >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$fifo" ] && break
        sleep 0.1
    done
    [ -s "$fifo" ] || e2e_fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$fifo" | tr -d '[:space:]')"
    e2e_log "display $DISPLAY"
}

# A fresh display in place of the current one, which is ended first: a server
# left running would keep the exit trap's wait from ever returning.
e2e_restart_display() { # [WxH]
    if [ -n "$E2E_XVFB_PID" ] && kill "$E2E_XVFB_PID" 2>/dev/null; then wait "$E2E_XVFB_PID" 2>/dev/null; fi
    e2e_start_display "$@"
}

# A working directory holding gfx/ and sfx/, where user.dat will be written; with
# VEXTORM_E2E_EMPTY_WORKDIR set, an empty one (a game that finds its data itself).
e2e_make_workdir() {
    mkdir -p "$E2E_WORK"
    [ -z "${VEXTORM_E2E_EMPTY_WORKDIR:-}" ] || return 0
    ln -sfn "$VEXTORM_GAME_DIR/gfx" "$E2E_WORK/gfx"
    ln -sfn "$VEXTORM_GAME_DIR/sfx" "$E2E_WORK/sfx"
}

# Starts the game with no sound device at all (the game must then play silently).
# Extra environment assignments may be given as arguments, then after -- the
# game's own options. The window is then moved to the screen's top-left corner,
# so screen and window coordinates agree.
e2e_start_game() { # [VAR=value...] [-- option...]
    local envs=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do envs+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    [ -d "$E2E_WORK" ] || e2e_make_workdir
    mkdir -p "$E2E_TMP/home"
    (cd "$E2E_WORK" && exec env HOME="$E2E_TMP/home" ALSA_CONFIG_PATH="$E2E_TMP/no-alsa.conf" "${envs[@]}" \
        "$E2E_GAME_BIN" "$@" >"$E2E_OUT" 2>"$E2E_ERR") &
    E2E_GAME_PID=$!
    E2E_WID=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vextorm$' 2>/dev/null | head -n1)
    [ -n "$E2E_WID" ] || e2e_fail "the game window did not appear"
    read -r E2E_WIN_X E2E_WIN_Y E2E_WIN_W E2E_WIN_H <<<"$(e2e_geometry)"
    xdotool windowmove --sync "$E2E_WID" 0 0 2>/dev/null || xdotool windowmove "$E2E_WID" 0 0
    # Without a window manager the keyboard follows the pointer.
    xdotool mousemove 640 480
    e2e_log "game pid $E2E_GAME_PID window $E2E_WID, opened at ${E2E_WIN_W}x${E2E_WIN_H}+${E2E_WIN_X}+${E2E_WIN_Y}"
}

# The game window's place and size on the screen: "x y width height".
e2e_geometry() {
    xdotool getwindowgeometry --shell "$E2E_WID" | awk -F= '
        $1 == "X" { x = $2 } $1 == "Y" { y = $2 } $1 == "WIDTH" { w = $2 } $1 == "HEIGHT" { h = $2 }
        END { print x, y, w, h }'
}

e2e_alive() { kill -0 "$E2E_GAME_PID" 2>/dev/null; }

# Without a window manager the keyboard follows the pointer, and a key reaches the
# game only while the pointer is over its window: GLFW on X gives its window the
# focus, wine does not. A pointer left outside, as under a walker beyond the
# window's edge once fullscreen ends, is brought to the window's middle first.
e2e_pointer_into_window() {
    [ -n "$E2E_WID" ] || return 0
    local x y w h
    read -r x y w h <<<"$(e2e_geometry)"
    xdotool getmouselocation --shell | awk -F= -v x="$x" -v y="$y" -v w="$w" -v h="$h" '
        $1 == "X" { px = $2 } $1 == "Y" { py = $2 }
        END { exit !(px >= x && px < x + w && py >= y && py < y + h) }' ||
        xdotool mousemove $((x + w / 2)) $((y + h / 2))
}

# raylib only sees a key held across a frame: hold it well over one frame.
e2e_hold_key() { # key [seconds]
    e2e_pointer_into_window
    xdotool keydown "$1"; sleep "${2:-0.15}"; xdotool keyup "$1"
}

# Polls for the game window to take a size, for up to ten seconds; false when it
# never does. Wine on a loaded machine can take seconds to hand a window over.
e2e_wait_size() { # width height
    local w h
    for _ in $(seq 50); do
        read -r _ _ w h <<<"$(e2e_geometry)"
        [ "$w" -eq "$1" ] && [ "$h" -eq "$2" ] && return 0
        sleep 0.2
    done
    return 1
}
e2e_click() { # button(1 left, 3 right) x y
    xdotool mousemove "$2" "$3"
    sleep 0.05
    xdotool mousedown "$1"; sleep 0.12; xdotool mouseup "$1"
}
e2e_type() { # text: each character held for a few frames
    local i c
    for ((i = 0; i < ${#1}; i++)); do
        c=${1:i:1}
        e2e_hold_key "$c" 0.12
        sleep 0.1
    done
}

# What the screen shows of the game window (the whole screen before it opens).
e2e_shot() { # file.png
    local crop=() gx gy gw gh
    if [ -n "$E2E_WID" ]; then
        read -r gx gy gw gh <<<"$(e2e_geometry)"
        crop=(-crop "${gw}x${gh}+${gx}+${gy}" +repage)
    fi
    xwd -root -silent | convert xwd:- "${crop[@]}" "png:$1" || e2e_fail "screenshot failed"
}

# Mean colour of a region as "r g b" (0..255).
e2e_region() { # file x y w h
    convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -resize '1x1!' -depth 8 \
        -format '%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]' info:
}
e2e_pixel() { e2e_region "$1" "$2" "$3" 1 1; }

# Fraction (0..1) of a region's pixels within tol of a colour.
e2e_colour_share() { # file x y w h r g b tol
    convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -fuzz "${9}" -fill white \
        -opaque "rgb($6,$7,$8)" -fill black +opaque white -colorspace gray \
        -resize '1x1!' -format '%[fx:r]' info:
}

# Mean absolute difference of two screenshots in a region (0..1).
e2e_diff() { # a.png b.png x y w h
    convert "$1" -crop "${5}x${6}+${3}+${4}" +repage "$E2E_TMP/diff-a.png"
    convert "$2" -crop "${5}x${6}+${3}+${4}" +repage "$E2E_TMP/diff-b.png"
    compare -metric MAE "$E2E_TMP/diff-a.png" "$E2E_TMP/diff-b.png" null: 2>&1 |
        sed -E 's/.*\(([0-9.e-]+)\).*/\1/'
}

# Wine's line when a thread faults. A fault on the way out can still end the
# process with 0 (its status is set before the exit handlers run, and the debugger
# may end it after), or the debugger can hold it: a crash either way.
e2e_crash_said() { grep -q '^wine: Unhandled .* starting debugger' "$E2E_ERR" 2>/dev/null; }

# Escape is raylib's exit key: the process must end by itself with status 0. It is
# held until the game is gone, so a slow frame cannot miss it.
e2e_quit_expect_zero() {
    local rc
    e2e_pointer_into_window
    xdotool keydown Escape
    for _ in $(seq 50); do
        e2e_alive || break
        sleep 0.1
    done
    xdotool keyup Escape
    local crashed=
    e2e_crash_said && crashed=1
    if e2e_alive; then
        [ -n "$crashed" ] && e2e_fail "the game crashed on its way out after Escape"
        e2e_fail "the game did not end on Escape"
    fi
    wait "$E2E_GAME_PID"; rc=$?
    E2E_GAME_PID=
    E2E_WID=
    [ -z "$crashed" ] || e2e_fail "the game crashed on its way out after Escape, and ended with status $rc"
    [ "$rc" -eq 0 ] || e2e_fail "the game ended with status $rc, expected 0"
}

# True when awk finds the comparison holds, e.g. e2e_check "$v > 0.5".
e2e_check() { awk "BEGIN { exit !($1) }"; }

# From the title through the tutorial into play (the tutorial shows in the first cycle only).
e2e_enter_play() {
    e2e_hold_key space
    sleep 1.2
    e2e_hold_key space
    sleep 1
    e2e_alive || e2e_fail "the game died on the way into play"
}

# Charge marks on the in-play bar: marks stand 10 px apart from x0, 8 x 32 at y 14.
e2e_count_marks() { # file x0
    local k n=0 v
    for k in 0 1 2 3 4 5; do
        v=$(e2e_region "$1" $(($2 + 10 * k + 2)) 18 4 24)
        read -r r g b <<<"$v"
        # The bar behind is blue; a mark is anything clearly brighter in red or green.
        if awk "BEGIN { exit !($r > 120 || $g > 170) }"; then n=$((n + 1)); else break; fi
    done
    echo "$n"
}

# How far (MAE, 0..1) a region of a screenshot is from a part of one of the game's
# pictures drawn at a whole-number scale with nearest-pixel sampling. The picture is
# laid over the screenshot itself, so only its opaque pixels can differ.
e2e_asset_mae() { # shot.png screen_x screen_y asset.png src_x src_y w h scale
    local sw=$(($7 * $9)) sh=$(($8 * $9))
    convert "$1" -crop "${sw}x${sh}+${2}+${3}" +repage "$E2E_TMP/shot-part.png"
    convert "$4" -crop "${7}x${8}+${5}+${6}" +repage -filter point -resize "${sw}x${sh}!" \
        "$E2E_TMP/asset-part.png"
    convert "$E2E_TMP/shot-part.png" "$E2E_TMP/asset-part.png" -composite "$E2E_TMP/laid.png"
    compare -metric MAE "$E2E_TMP/laid.png" "$E2E_TMP/shot-part.png" null: 2>&1 |
        sed -E 's/.*\(([0-9.e-]+)\).*/\1/'
}

# ---------------------------------------------------------------- windows of any size
# Where the game shows its 1280 x 960 logical screen in a window shot: the same fit
# as the game's, "scale x y" (the picture's top-left corner).
e2e_fit() { # shot.png
    identify -format '%w %h' "$1" | awk '{ s = $1 / 1280; if (!($2 / 960 > s)) s = $2 / 960
        printf "%.6f %.3f %.3f\n", s, ($1 - 1280 * s) / 2, ($2 - 960 * s) / 2 }'
}

# The logical screen cut out of a window shot and brought back to 1280 x 960, so the
# checks written for that size apply to any window.
e2e_logical() { # shot.png out.png
    local s x y
    read -r s x y <<<"$(e2e_fit "$1")"
    local w h
    w=$(awk -v s="$s" 'BEGIN { printf "%d", 1280 * s + 0.5 }')
    h=$(awk -v s="$s" 'BEGIN { printf "%d", 960 * s + 0.5 }')
    convert "$1" -crop "${w}x${h}+$(printf %.0f "$x")+$(printf %.0f "$y")" +repage -resize '1280x960!' "$2"
}

# A box given in logical pixels from a window point, as "x y width height" in
# window pixels, kept on the screen.
e2e_box() { # scale x y dx dy w h
    awk -v s="$1" -v x="$2" -v y="$3" -v dx="$4" -v dy="$5" -v w="$6" -v h="$7" 'BEGIN {
        x0 = x + dx * s; y0 = y + dy * s; if (x0 < 0) x0 = 0; if (y0 < 0) y0 = 0
        printf "%d %d %d %d\n", x0, y0, w * s, h * s }'
}

# Whether the bars beside (or above and below) the picture are black.
e2e_bars_black() { # shot.png
    local s ox oy w h v r g b
    read -r s ox oy <<<"$(e2e_fit "$1")"
    read -r w h <<<"$(identify -format '%w %h' "$1")"
    ox=${ox%.*} oy=${oy%.*}
    local bars=()
    [ "$ox" -ge 4 ] && bars+=("0 0 $((ox - 1)) $h" "$((w - ox + 1)) 0 $((ox - 1)) $h")
    [ "$oy" -ge 4 ] && bars+=("0 0 $w $((oy - 1))" "0 $((h - oy + 1)) $w $((oy - 1))")
    [ ${#bars[@]} -gt 0 ] || return 1
    for bar in "${bars[@]}"; do
        v=$(e2e_region "$1" $bar)
        read -r r g b <<<"$v"
        e2e_check "$r < 3 && $g < 3 && $b < 3" || { echo "the bar at ($bar) is not black ($v)" >&2; return 1; }
    done
}

# How far (MAE) the tutorial on screen is from the generated picture, drawn at
# twice its size around the centre; its inner part is opaque.
e2e_tutorial_mae() { # shot.png gfx_dir
    local tw th
    tw=$(identify -format %w "$2/tutorial.png")
    th=$(identify -format %h "$2/tutorial.png")
    e2e_asset_mae "$1" $((640 - tw + 40)) $((480 - th + 40)) "$2/tutorial.png" 20 20 $((tw - 40)) $((th - 40)) 2
}

# How far (MAE) the in-play bar's lightning icon is from the generated one, in a
# window of any size, once it shows, waiting up to ten seconds: the fades before
# play last longer at a slow frame rate. Below 0.04 in play; 0.07 and more on the
# title or the tutorial.
e2e_wait_for_play() { # shot.png
    local m
    for _ in $(seq 20); do
        e2e_shot "$1"
        e2e_logical "$1" "$E2E_TMP/play-logical.png"
        m=$(e2e_asset_mae "$E2E_TMP/play-logical.png" 10 14 "$VEXTORM_GAME_DIR/gfx/top_icons.png" 0 0 32 32 1)
        e2e_check "$m < 0.04" && break
        sleep 0.5
    done
    echo "$m"
}

# Into play like e2e_enter_play, then Space again while the in-play bar does not
# show: a slow frame rate can make the title's fade outlast the wait for it.
e2e_reach_play() {
    local try m
    e2e_enter_play
    for try in 1 2 3; do
        m=$(e2e_wait_for_play "$E2E_TMP/reach.png")
        e2e_check "$m < 0.04" && return 0
        e2e_hold_key space
    done
    e2e_fail "play not reached: no lightning icon at the top bar's corner (MAE $m)"
}

# The tutorial's MAE (as e2e_tutorial_mae) once it has faded in, waiting up to ten
# seconds for it: a slow frame rate makes the title's fade before it longer.
e2e_wait_for_tutorial() { # shot.png gfx_dir
    local m
    for _ in $(seq 20); do
        e2e_shot "$1"
        m=$(e2e_tutorial_mae "$1" "$2")
        e2e_check "$m < 0.03" && break
        sleep 0.5
    done
    echo "$m"
}

# From the title through the tutorial into play, checking both on the way: the
# tutorial is the picture in gfx_dir, play shows the in-play bar's lightning icon.
# Leaves the shots in $E2E_TMP/tutorial.png and $E2E_TMP/play.png.
e2e_through_tutorial() { # gfx_dir
    local m
    e2e_hold_key space
    sleep 1
    e2e_alive || e2e_fail "the game died leaving the title"
    m=$(e2e_wait_for_tutorial "$E2E_TMP/tutorial.png" "$1")
    e2e_check "$m < 0.03" || e2e_fail "the tutorial on screen is not the picture in $1 (MAE $m)"
    e2e_hold_key space
    sleep 1
    e2e_alive || e2e_fail "the game died leaving the tutorial"
    m=$(e2e_wait_for_play "$E2E_TMP/play.png")
    e2e_check "$m < 0.04" || e2e_fail "no lightning icon on the in-play bar (MAE $m)"
}

# A window point from a logical one.
e2e_to_window() { # shot.png logical_x logical_y -> "x y"
    local s x y
    read -r s x y <<<"$(e2e_fit "$1")"
    awk -v s="$s" -v ox="$x" -v oy="$y" -v lx="$2" -v ly="$3" 'BEGIN { printf "%d %d\n", ox + lx * s, oy + ly * s }'
}

# Walkers' shirts (red or green rows of the sheet) on the streets, away from the
# bars at the top and bottom: one "x y" a line in window coordinates, from the
# shirt's top-left corner to where the cursor's tip makes the game pick its wearer.
e2e_find_people() { # shot.png
    local s x y
    read -r s x y <<<"$(e2e_fit "$1")"
    local x0 y0 w h
    read -r x0 y0 w h <<<"$(e2e_box "$s" "$x" "$y" 40 160 1200 680)"
    local red='rgb(222,52,52)' green='rgb(64,190,96)'
    convert "$1" -crop "${w}x${h}+${x0}+${y0}" +repage -fuzz 4% \
        \( -clone 0 -fill black +opaque "$red" -fill white -opaque "$red" \) \
        \( -clone 0 -fill black +opaque "$green" -fill white -opaque "$green" \) -delete 0 \
        -compose lighten -composite -morphology erode square:1 txt:- 2>/dev/null |
        awk -F'[,: ]+' -v x0="$x0" -v y0="$y0" -v s="$s" '/#FFFFFF/ {
            x = $1 + x0; y = $2 + y0
            # One point per person: skip those close to one already listed.
            for (i = 1; i <= n; i++) if ((x - px[i]) ^ 2 + (y - py[i]) ^ 2 < (30 * s) ^ 2) next
            n++; px[n] = x; py[n] = y; printf "%d %d\n", x + 2 * s, y + 8 * s }'
}

# Whether a thought bubble came up over the pointer between two shots: the
# cursor rests on someone. (Its emoji covers most of the cloud, so the test is
# how much that place changed, not how white it is.)
e2e_bubble_came() { # before.png after.png x y
    local s ox oy
    read -r s ox oy <<<"$(e2e_fit "$1")"
    local x0 y0 w h d
    read -r x0 y0 w h <<<"$(e2e_box "$s" "$3" "$4" -20 -118 72 72)"
    d=$(e2e_diff "$1" "$2" "$x0" "$y0" "$w" "$h")
    e2e_check "$d > 0.1"
}

# The column where two shots differ most within a band: where a bolt came down.
e2e_diff_peak() { # a.png b.png y0 h -> x
    convert "$1" "$2" -compose difference -composite -crop "x${4}+0+${3}" +repage -colorspace gray \
        -scale "x1!" -depth 16 txt:- 2>/dev/null |
        awk -F'[,: ()]+' '/^[0-9]/ { if ($3 > best) { best = $3; x = $1 } } END { print x + 0 }'
}

# Rests the pointer on a walker, in slow time so the city holds still: sets px and
# py once a thought bubble has come up over the pointer; false after many walkers.
# Each wait is a poll, so a slow frame rate only makes it slower.
e2e_rest_on_person() { # label
    local shot="$E2E_TMP/$1-before.png" after="$E2E_TMP/$1-after.png" x y try poll
    for try in $(seq 12); do
        e2e_shot "$shot"
        # A different walker each try, from the middle of the list outward.
        read -r x y <<<"$(e2e_find_people "$shot" | awk -v t="$try" '{ p[NR] = $0 }
            END { if (NR) print p[(int(NR / 2) + 7 * t) % NR + 1] }')"
        [ -n "${x:-}" ] || { sleep 0.5; continue; }
        xdotool mousemove "$x" "$y"
        for poll in 1 2 3 4; do
            sleep 0.3
            e2e_shot "$after"
            if e2e_bubble_came "$shot" "$after" "$x" "$y"; then px=$x py=$y; return 0; fi
        done
        [ -n "${E2E_DEBUG:-}" ] && cp "$shot" "$E2E_TMP/$1-try$try-$x-$y-a.png" && cp "$after" "$E2E_TMP/$1-try$try-$x-$y-b.png"
    done
    return 1
}

# A strike on a walker under the pointer: a hit must be scored and the bolt come
# down in the pointer's column. A walker can step out of reach between the bubble
# and the click, so up to three are tried.
e2e_strike_person() { # label
    local before="$E2E_TMP/$1-after.png" bolt="$E2E_TMP/$1-bolt.png" px= py= lines peak s ox oy top attempt
    xdotool keydown Shift_L
    sleep 0.3
    for attempt in 1 2 3; do
        e2e_rest_on_person "$1" || { xdotool keyup Shift_L; e2e_fail "$1: the pointer found no walker to rest on"; }
        lines=$(wc -l <"$E2E_OUT")
        xdotool mousedown 1; sleep 0.3; xdotool mouseup 1
        for _ in $(seq 30); do
            [ "$(wc -l <"$E2E_OUT")" -gt "$lines" ] && break
            sleep 0.1
        done
        [ "$(wc -l <"$E2E_OUT")" -gt "$lines" ] && break
        e2e_log "$1: the strike at ($px, $py) scored nothing; another walker"
        lines=
    done
    e2e_shot "$bolt"
    xdotool keyup Shift_L
    [ -n "$lines" ] || e2e_fail "$1: three strikes on walkers under the pointer scored nothing"
    # Written in binary everywhere: a text mode ended every line in \r\n.
    grep -qvE '^-?[0-9]+$' "$E2E_OUT" && e2e_fail "$1: a score line is not a bare number: $(od -c "$E2E_OUT" | head -n 3)"
    read -r s ox oy <<<"$(e2e_fit "$before")"
    # Above the pointer, where the bolt reaches up the screen, below the in-play
    # bar, whose clock and score change too.
    top=$(awk -v s="$s" -v oy="$oy" -v py="$py" 'BEGIN { t = py - 300 * s; if (t < oy + 64 * s) t = oy + 64 * s; printf "%d", t }')
    peak=$(e2e_diff_peak "$before" "$bolt" "$top" $((py - top)))
    e2e_check "$peak > $px - 60 * $s && $peak < $px + 60 * $s" ||
        e2e_fail "$1: the bolt came down at x $peak, the pointer was at $px"
    e2e_log "$1: struck the walker at ($px, $py) (attempt $attempt), bolt at x $peak, score line $(tail -n1 "$E2E_OUT")"
}
