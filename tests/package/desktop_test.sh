#!/usr/bin/env bash
# What desktops and software centres read of the .deb, checked with their own
# tools: the desktop entry (desktop-file-validate), the metainfo (appstreamcli,
# pedantic, offline) agreeing with the package's version, changelog and entry,
# the icon at every hicolor size, the replays' MIME type by magic and by name in
# a private XDG data directory (update-mime-database, xdg-mime through GIO as a
# GNOME session asks), the game as their default, and the entry launched as a
# desktop launches it (gio launch): with a replay it plays it to its verdict,
# from the menu with no file it starts the game.
. "$(dirname "$0")/../e2e/lib.sh"
: "${VEXTORM_BUILD_DIR:?set VEXTORM_BUILD_DIR to the build directory}"

id=io.github.vextorm.vextorm
type=application/x-vextorm-replay
deb=$(ls "$VEXTORM_BUILD_DIR"/tests/package/vextorm_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || e2e_fail "no .deb in $VEXTORM_BUILD_DIR/tests/package (the package.deb test makes it)"
root="$E2E_TMP/root"
dpkg-deb -x "$deb" "$root" || e2e_fail "dpkg-deb -x failed"
share="$root/usr/share"
entry="$share/applications/$id.desktop"
meta="$share/metainfo/$id.metainfo.xml"

# ---------------------------------------------------------------- the entry and the metainfo
[ -f "$entry" ] || e2e_fail "no desktop entry $id.desktop"
out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ] || e2e_fail "desktop-file-validate: $out"
grep -qx "Exec=vextorm --replay %f" "$entry" || e2e_fail "the entry's Exec: $(grep ^Exec "$entry")"
grep -qx "MimeType=$type;" "$entry" || e2e_fail "the entry names no $type"

[ -f "$meta" ] || e2e_fail "no metainfo $id.metainfo.xml"
out=$(appstreamcli validate --pedantic --no-net "$meta" 2>&1) || e2e_fail "appstreamcli: $out"
grep -qE '^[EWIP]: ' <<<"$out" && e2e_fail "appstreamcli, pedantic: $out"
version=$(dpkg-deb -f "$deb" Version)
# The changelog's date, as the metainfo's release gives it.
date=$(zcat "$share/doc/vextorm/changelog.gz" | sed -n 's/^ -- .*  //p' | head -n1)
date=$(date -u -d "$date" +%F) || e2e_fail "no date in the changelog"
facts=$(python3 - "$meta" <<'EOF'
import sys, xml.etree.ElementTree as ET
c = ET.parse(sys.argv[1]).getroot()
r = c.find("releases/release")
print(c.findtext("id"), c.findtext("launchable"), c.findtext("icon"), r.get("version"), r.get("date"),
      c.find("content_rating/content_attribute[@id='violence-cartoon']") is not None,
      c.findtext("provides/mediatype"), bool(c.findtext("screenshots/screenshot/image")))
EOF
)
want="$id $id.desktop $id $version $date True $type True"
[ "$facts" = "$want" ] || e2e_fail "the metainfo says '$facts', not '$want'"

# ---------------------------------------------------------------- icons
icon=$(sed -n 's/^Icon=//p' "$entry")
for s in 16 32 48 64 128 256 512; do
    png="$share/icons/hicolor/${s}x$s/apps/$icon.png"
    [ -f "$png" ] || e2e_fail "no ${s}x$s icon"
    got=$(identify -format '%wx%h' "$png") || e2e_fail "the ${s}x$s icon does not read"
    [ "$got" = "${s}x$s" ] || e2e_fail "the ${s}x$s icon is $got"
done

# ---------------------------------------------------------------- the MIME type
data="$E2E_TMP/data"
mkdir -p "$data" "$E2E_TMP/data-home"
cp -r "$share/mime" "$share/applications" "$data/"
update-mime-database "$data/mime" || e2e_fail "update-mime-database refused the package's type"
update-desktop-database "$data/applications" || e2e_fail "update-desktop-database failed"
xdg() { XDG_CURRENT_DESKTOP=GNOME XDG_DATA_DIRS="$data:/usr/share" XDG_DATA_HOME="$E2E_TMP/data-home" xdg-mime "$@"; }

frames=120
made="$E2E_TMP/made"
mkdir -p "$made"
"$VEXTORM_BUILD_DIR/tests/soak/replay_maker" "$made" --stretch "$frames" --seed 5 >/dev/null || e2e_fail "no replay made"
replay=$(ls "$made"/*.vxr)
cp "$replay" "$E2E_TMP/round without a name"          # by its magic
head -c 64 /dev/urandom >"$E2E_TMP/damaged.vxr"          # by its name
for f in "$replay" "$E2E_TMP/round without a name" "$E2E_TMP/damaged.vxr"; do
    got=$(xdg query filetype "$f")
    [ "$got" = "$type" ] || e2e_fail "xdg-mime takes $(basename "$f") for '$got'"
done
got=$(xdg query default "$type")
[ "$got" = "$id.desktop" ] || e2e_fail "the default for $type is '$got'"

# ---------------------------------------------------------------- launched as a desktop does
e2e_start_display
mkdir -p "$E2E_TMP/home"
# The game gio started, once its window shows: its pid, and its command line in $cmd.
launch() { # [file]
    (cd "$E2E_TMP" && env HOME="$E2E_TMP/home" PATH="$root/usr/games:$PATH" ALSA_CONFIG_PATH="$E2E_TMP/no-alsa.conf" \
        gio launch "$entry" "$@" >>"$E2E_OUT" 2>>"$E2E_ERR") || e2e_fail "gio launch failed"
    E2E_WID=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vextorm$' 2>/dev/null | head -n1)
    [ -n "$E2E_WID" ] || e2e_fail "no game window after gio launch $*"
    E2E_GAME_PID=$(xdotool getwindowpid "$E2E_WID")
    cmd=$(tr '\0' ' ' <"/proc/$E2E_GAME_PID/cmdline")
}
gone() { for _ in $(seq "$1"); do e2e_alive || return 0; sleep 0.1; done; return 1; }

launch "$replay"
[ "$cmd" = "vextorm --replay $replay " ] || e2e_fail "launched with a replay, the command is '$cmd'"
gone 300 || e2e_fail "the replay still plays after 30 s"
E2E_GAME_PID=
grep -q "^vextorm: replay stretch held: score .*, $frames frames" "$E2E_ERR" ||
    e2e_fail "the replay opened gave no verdict: $(grep '^vextorm' "$E2E_ERR")"

launch
[ "$cmd" = "vextorm --replay " ] || e2e_fail "launched from the menu, the command is '$cmd'"
sleep 1
e2e_alive || e2e_fail "the game launched from the menu did not stay up"
xdotool mousemove 640 480
xdotool keydown Escape
gone 50
xdotool keyup Escape
e2e_alive && e2e_fail "the game launched from the menu did not end on Escape"
E2E_GAME_PID=
echo "desktop: entry and metainfo valid, icons at 7 sizes, $type by magic and name, a replay opens and plays, the menu starts the game"
