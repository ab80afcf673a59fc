#!/usr/bin/env bash
# The window's icon as the X server holds it (_NET_WM_ICON): every size of the
# game's own gfx/icon_N.png, pixel for pixel; then, from a copy of gfx/ with one
# icon of the wrong size and one damaged, the others only, a line for each left
# out, and the game plays on.
. "$(dirname "$0")/lib.sh"

# "WxH" for each icon the window holds, and whether each matches its picture.
icon_report() { # gfx_dir
    xprop -id "$E2E_WID" -notype -f _NET_WM_ICON 32c _NET_WM_ICON >"$E2E_TMP/icon.txt" ||
        e2e_fail "xprop could not read the window's icon"
    python3 - "$1" "$E2E_TMP/icon.txt" <<'EOF'
import subprocess, sys
gfx, prop = sys.argv[1], open(sys.argv[2]).read()
if "=" not in prop:
    print("none")
    sys.exit()
v = [int(x) for x in prop.split("=", 1)[1].replace(",", " ").split()]
out = []
while v:
    w, h = v[0], v[1]
    argb, v = v[2:2 + w * h], v[2 + w * h:]
    raw = subprocess.run(["convert", f"{gfx}/icon_{w}.png", "-depth", "8", "rgba:-"],
                         capture_output=True, check=True).stdout
    want = [raw[i + 3] << 24 | raw[i] << 16 | raw[i + 1] << 8 | raw[i + 2] for i in range(0, len(raw), 4)]
    out.append(f"{w}x{h}" + ("" if argb == want else "(differs)"))
print(" ".join(out))
EOF
}

e2e_start_display
e2e_start_game
got=$(icon_report "$VEXTORM_GAME_DIR/gfx")
[ "$got" = "16x16 32x32 48x48 64x64 128x128" ] || e2e_fail "the window's icons are '$got'"
e2e_quit_expect_zero

# One of the wrong size, one damaged: both left out, each with its line.
E2E_WORK="$E2E_TMP/work-damaged"
mkdir -p "$E2E_WORK"
cp -r "$VEXTORM_GAME_DIR/gfx" "$E2E_WORK/gfx"
ln -s "$VEXTORM_GAME_DIR/sfx" "$E2E_WORK/sfx"
cp "$VEXTORM_GAME_DIR/gfx/icon_48.png" "$E2E_WORK/gfx/icon_32.png"
head -c 300 "$VEXTORM_GAME_DIR/gfx/icon_64.png" >"$E2E_WORK/gfx/icon_64.png"
e2e_start_game
got=$(icon_report "$E2E_WORK/gfx")
[ "$got" = "16x16 48x48 128x128" ] || e2e_fail "with two icons spoilt, the window's icons are '$got'"
grep -q 'gfx/icon_32.png: not a 32 x 32 picture' "$E2E_ERR" || e2e_fail "no line for the icon of the wrong size"
grep -q 'gfx/icon_64.png' "$E2E_ERR" || e2e_fail "no line for the damaged icon"
sleep 1
e2e_alive || e2e_fail "the game did not play on"
e2e_quit_expect_zero
echo "icon: the window holds the five icons as drawn; a spoilt one is left out with its line"
