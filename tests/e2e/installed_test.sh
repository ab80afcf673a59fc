#!/usr/bin/env bash
# The game as the .deb installs it, unpacked into a temporary root: started from
# an empty directory with a home holding a record, it draws its real pictures,
# shows that record, plays, quits with 0, and writes nothing outside that home.
# Then a working directory with gfx/ and sfx/ of its own, ignored; the record's
# directory made when missing, no home at all, an XDG_DATA_HOME too long, and no data.
. "$(dirname "$0")/lib.sh"
: "${VEXTORM_BUILD_DIR:?set VEXTORM_BUILD_DIR to the build directory}"

deb=$(ls "$VEXTORM_BUILD_DIR"/tests/package/vextorm_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || e2e_fail "no .deb in $VEXTORM_BUILD_DIR/tests/package (the package.deb test makes it)"
root="$E2E_TMP/root"
dpkg-deb -x "$deb" "$root" || e2e_fail "dpkg-deb -x failed"
game="$root/usr/games/vextorm"
gfx="$root/usr/share/games/vextorm/gfx"
[ -x "$game" ] && [ -d "$gfx" ] || e2e_fail "the package lacks usr/games/vextorm or its gfx/"

home="$E2E_TMP/home"
mkdir -p "$E2E_WORK" "$home/.local/share/vextorm"
# ABC with 4321: big-endian, 00 00 10 E1.
printf 'ABC\000\000\020\341' >"$home/.local/share/vextorm/user.dat"
touch "$E2E_TMP/stamp"
trace="$E2E_TMP/trace.txt"
# A desktop session's runtime directory, where the sound server's client keeps its
# sockets (without one it makes /tmp/pulse-*), under the home here.
mkdir -m 700 "$home/run"

e2e_start_display
E2E_GAME_BIN=strace
e2e_start_game HOME="$home" XDG_DATA_HOME= XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" -- \
    -f -qq -o "$trace" -e trace=open,openat,creat,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat,link,linkat,symlink,symlinkat,truncate \
    "$game"
sleep 3
e2e_shot "$E2E_TMP/title.png"

# The ticker shows the record: the orange text of the strip, column by column,
# against the font's own glyphs laid out as raylib lays them (32 pixels a glyph
# and 1 between, the line repeated every 1187 pixels), at the best of every scroll.
font="$gfx/16x_bubble.png"
ticker_error() { # text -> mismatched ink over all ink, at the best scroll
    local text=$1 args=() i c code
    for ((i = 0; i < ${#text}; i++)); do
        c=${text:i:1}
        code=$(($(printf '%d' "'$c") - 32))
        args+=(\( "$font" -crop "16x16+$((1 + 17 * (code % 16)))+$((1 + 17 * (code / 16)))" +repage -scale 200% \))
        [ $i -lt $((${#text} - 1)) ] && args+=(\( -size 1x32 xc:black \))
    done
    # Glyph ink is the white of the font picture; the line, then its profile per column.
    convert "${args[@]}" +append -background black -alpha remove -alpha off \
        -fuzz 20% -fill black +opaque white -colorspace gray \
        -scale '1187x1!' -depth 16 txt:- | awk -F'[,:() ]+' '/^[0-9]/ { print $3 }' >"$E2E_TMP/ref.txt"
    convert "$E2E_TMP/title.png" -crop 1280x32+0+912 +repage -fuzz 12% -fill black +opaque 'rgb(255,161,0)' \
        -fill white -opaque 'rgb(255,161,0)' -colorspace gray -scale '1280x1!' -depth 16 txt:- |
        awk -F'[,:() ]+' '/^[0-9]/ { print $3 }' >"$E2E_TMP/screen.txt"
    awk 'NR == FNR { ref[n++] = $1; next } { scr[m++] = $1; ink += $1 }
        END {
            best = -1
            for (s = 0; s < n; s++) {
                e = 0
                for (c = 0; c < m && (best < 0 || e < best); c++) e += (scr[c] > ref[(c + s) % n]) ? scr[c] - ref[(c + s) % n] : ref[(c + s) % n] - scr[c]
                if (best < 0 || e < best) best = e
            }
            printf "%.4f\n", (ink > 0 ? best / ink : 1)
        }' "$E2E_TMP/ref.txt" "$E2E_TMP/screen.txt"
}
shown=$(ticker_error "TOP SCORE: 00004321 BY ABC          ")
built_in=$(ticker_error "TOP SCORE: 00000666 BY VYX          ")
e2e_log "ticker against the record: $shown; against the built-in one: $built_in"
e2e_check "$shown < 0.05 && $built_in > 3 * $shown + 0.05" ||
    e2e_fail "the ticker does not show the record ABC 4321 (mismatch $shown, built-in text $built_in)"

# Real pictures: the title banner is lettered, the tutorial is the generated picture.
banner=$(e2e_colour_share "$E2E_TMP/title.png" 100 14 1080 32 253 249 0 12%)
e2e_check "$banner > 0.05" || e2e_fail "no lettering on the title's top bar ($banner)"
e2e_through_tutorial "$gfx"
e2e_quit_expect_zero

missing=$(grep -iE 'gfx/|sfx/|FILEIO|failed to (load|open)' "$E2E_ERR" || true)
[ -z "$missing" ] || e2e_fail "stderr says assets were missing: $missing"

# Every file written, made, moved or removed lies under that home (or is a device).
# Under load strace splits a thread's call across two lines ("<unfinished ...>", then
# "<... NAME resumed>"): joined again first, so a call that failed is known by its result.
writes=$(awk '
    / <unfinished \.\.\.>$/ { pending[$1] = substr($0, 1, length($0) - length(" <unfinished ...>")); next }
    /^[0-9]+ +<\.\.\. [a-z0-9_]+ resumed>/ {
        if (!($1 in pending)) next
        rest = $0; sub(/^[0-9]+ +<\.\.\. [a-z0-9_]+ resumed>/, "", rest)
        $0 = pending[$1] rest; delete pending[$1]
    }
    / = -1 / { next }
    /^[0-9]+ +(open|openat|creat)\(/ && !/O_WRONLY|O_RDWR|O_CREAT|O_TRUNC/ && !/creat\(/ { next }
    /^[0-9]+ +(open|openat|creat|mkdir|mkdirat|rename|renameat|renameat2|unlink|unlinkat|link|linkat|symlink|symlinkat|truncate)\(/ {
        line = $0
        while (match(line, /"[^"]*"/)) { print substr(line, RSTART + 1, RLENGTH - 2); line = substr(line, RSTART + RLENGTH) }
    }' "$trace" | sort -u)
outside=$(grep -vE "^($home/|/dev/)" <<<"$writes" || true)
[ -z "$outside" ] || e2e_fail "the installed game wrote outside its home: $(head -n5 <<<"$outside" | tr '\n' ' ')
$(grep -F -e "\"$(head -n1 <<<"$outside")\"" "$trace" | head -n5)"
[ -z "$(ls -A "$E2E_WORK")" ] || e2e_fail "the working directory is not empty: $(ls -A "$E2E_WORK")"
[ -z "$(find "$root" -newer "$E2E_TMP/stamp" -print -quit)" ] || e2e_fail "the installed tree was written to"
e2e_log "every write under the home: $(wc -l <<<"$writes") paths"
E2E_GAME_BIN=$game

# Started from a directory with empty gfx/ and sfx/ (a launcher picks the working
# directory): the installed pictures all the same, and the record under the home.
mkdir -p "$E2E_WORK/gfx" "$E2E_WORK/sfx"
decoy_home="$E2E_TMP/decoy_home"
mkdir -p "$decoy_home"
e2e_start_game HOME="$decoy_home" XDG_DATA_HOME= XDG_CACHE_HOME="$E2E_TMP/cache"
sleep 2
e2e_quit_expect_zero
missing=$(grep -E 'gfx/|sfx/' "$E2E_ERR" || true)
[ -z "$missing" ] || e2e_fail "started beside empty gfx/ and sfx/, the installed game read them: $(head -n2 <<<"$missing")"
[ -d "$decoy_home/.local/share/vextorm" ] || e2e_fail "started beside gfx/ and sfx/, the installed game keeps no record under the home"
[ "$(ls -A "$E2E_WORK")" = "$(printf 'gfx\nsfx')" ] || e2e_fail "the working directory changed: $(ls -A "$E2E_WORK")"
rm -rf "${E2E_WORK:?}/gfx" "${E2E_WORK:?}/sfx"

# A home without the directory: it is made, private to the player.
fresh="$E2E_TMP/fresh"
mkdir -p "$fresh"
e2e_start_game HOME="$fresh" XDG_DATA_HOME= XDG_CACHE_HOME="$E2E_TMP/cache"
sleep 2
e2e_quit_expect_zero
[ "$(stat -c %a "$fresh/.local/share/vextorm" 2>/dev/null)" = 700 ] || e2e_fail "no private $fresh/.local/share/vextorm"

# No usable home: plays, keeps no record and says so once.
e2e_start_game HOME= XDG_DATA_HOME=relative XDG_CACHE_HOME="$E2E_TMP/cache"
sleep 2
e2e_quit_expect_zero
[ "$(grep -c 'record will not be kept' "$E2E_ERR")" -eq 1 ] || e2e_fail "no single line saying the record is not kept"

# --verify runs the verifier installed beside the game, from any directory.
made="$E2E_TMP/replay"
mkdir -p "$made"
"$VEXTORM_BUILD_DIR/tests/soak/replay_maker" "$made" --stretch 300 >/dev/null || e2e_fail "no replay made"
verdict=$(cd "$E2E_WORK" && "$game" --verify "$made"/*.vxr)
status=$?
# A stretch holds with a status of its own (3), never a whole round's 0.
[ "$status" -eq 3 ] || e2e_fail "the installed --verify: status $status, $verdict"
[[ $verdict == "stretch held: score "* ]] || e2e_fail "the installed --verify said: $verdict"

# An XDG_DATA_HOME longer than a path can be, with a good home: that is what is said.
e2e_start_game HOME="$home" XDG_DATA_HOME="/$(printf 'x%.0s' $(seq 5000))" XDG_CACHE_HOME="$E2E_TMP/cache"
sleep 2
e2e_quit_expect_zero
grep -qx 'vextorm: XDG_DATA_HOME is too long for a path; the record will not be kept' "$E2E_ERR" ||
    e2e_fail "a too long XDG_DATA_HOME is not what stderr says: $(grep '^vextorm:' "$E2E_ERR" | head -n2)"

# No data beside the binary: empty pictures and silence, and one line saying where it looked.
rm -rf "$root/usr/share/games/vextorm"
e2e_start_game HOME="$home" XDG_CACHE_HOME="$E2E_TMP/cache"
sleep 1
e2e_enter_play
e2e_quit_expect_zero
[ "$(grep -c "no gfx/ and sfx/ in the working directory or in $root/usr/share/games/vextorm" "$E2E_ERR")" -eq 1 ] ||
    e2e_fail "no single line saying where the data was looked for: $(head -n3 "$E2E_ERR")"
[ "$(grep -c '^vextorm:' "$E2E_ERR")" -eq 1 ] ||
    e2e_fail "more than the one line about the missing data: $(grep '^vextorm:' "$E2E_ERR" | head -n3)"
echo "installed: the record shown, real pictures, play, status 0, writes only under the home; a working directory's gfx/ ignored; --verify; dir made, no home, XDG_DATA_HOME too long, no data"
