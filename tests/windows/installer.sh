#!/usr/bin/env bash
# The installer and its uninstaller under wine, as Windows programs see their
# work: the licence page a notice with a Next button; a copy for the player alone
# (the silent default) and one for everyone side by side, each with its
# shortcuts, its .vxr association and its uninstall entry in its own half of the
# registry; a reinstall keeping the record; each uninstaller taking only its own
# copy, keeping the player's record and replays when silent, removing them when
# the player answers No to its question or /RemoveRecord says so, and leaving no
# key behind. The window's icon
# is checked on the way. The pages are read and clicked through probe.c.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
VEXTORM_GAME_DIR="$WINE_ZIP_TREE" . "$here/../e2e/lib.sh"
trap 'wine_end_server; e2e_cleanup' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$WINE_INSTALLER" ] || fail "no $WINE_INSTALLER (bash scripts/windows.sh)"

roaming=$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Roaming | head -n1)
user=$(basename "$(dirname "$(dirname "$roaming")")")
me_dir="C:\\users\\$user\\AppData\\Local\\Programs\\Vextorm"
all_dir="C:\\Program Files\\Vextorm"
me_menu="C:\\users\\$user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Vextorm.lnk"
all_menu="C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Vextorm.lnk"
all_desktop="C:\\users\\Public\\Desktop\\Vextorm.lnk"
me_desktop="C:\\users\\$user\\Desktop\\Vextorm.lnk"
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Vextorm'
record_dir="$roaming/Vextorm"

run() { # what to run, and its arguments
    wine "$@" >>"$WINE_LOG/installer.log" 2>&1
    local rc=$?
    wineserver -w
    return $rc
}
exists() { [ -e "$(wine_unix_path "$1")" ]; }

# A shortcut that starts the installed game: its target is the exe, and the exe is there.
check_shortcut() { # lnk dir
    exists "$1" || fail "no shortcut $1"
    local target
    target=$(wine_link_target "$1") || fail "$1 cannot be read"
    [ "$target" = "$2\\vextorm.exe" ] || fail "$1 points at '$target', not $2\\vextorm.exe"
    exists "$target" || fail "$1 points at $target, which is not there"
}

# Everything one copy puts in place: files, shortcut, association, uninstall entry.
check_installed() { # root dir menu
    local exe="$2\\vextorm.exe" f
    for f in vextorm.exe vextorm-verify.exe Uninstall.exe LICENSE.txt licences\\copyright.txt licences\\LICENSE-windows.txt gfx sfx; do
        exists "$2\\$f" || fail "the $1 copy has no $f in $2"
    done
    ! exists "$2\\portable.txt" || fail "the $1 copy is marked portable"
    check_shortcut "$3" "$2"
    [ "$(wine_reg_value "$1\\Software\\Classes\\.vxr" "")" = Vextorm.Replay ] || fail "$1 does not give .vxr to Vextorm"
    local command
    command=$(wine_reg_value "$1\\Software\\Classes\\Vextorm.Replay\\shell\\open\\command" "")
    [ "$command" = "\"$exe\" --replay \"%1\"" ] || fail "$1 opens a .vxr with '$command'"
    [ "$(wine_reg_value "$1\\$uninstall_key" DisplayVersion)" = "$WINE_VERSION" ] ||
        fail "no uninstall entry of version $WINE_VERSION in $1"
    [ "$(wine_reg_value "$1\\$uninstall_key" InstallLocation)" = "$2" ] || fail "$1's uninstall entry names another folder"
}

check_gone() { # root dir menu
    ! exists "$2" || fail "the $1 copy's $2 is still there: $(ls -A "$(wine_unix_path "$2")")"
    ! exists "$3" || fail "the $1 copy's shortcut $3 is still there"
    [ -z "$(wine_reg_value "$1\\Software\\Classes\\.vxr" "")" ] || fail "$1 still gives .vxr to Vextorm"
    [ -z "$(wine_reg_value "$1\\$uninstall_key" DisplayName)" ] || fail "$1 still lists Vextorm to uninstall"
}

make_record() {
    mkdir -p "$record_dir/replays"
    printf 'ABC\0\0\0\1' >"$record_dir/user.dat"
    printf 'VXR' >"$record_dir/replays/20270105-000000-1.vxr"
}
record_kept() { [ -f "$record_dir/user.dat" ] && [ -f "$record_dir/replays/20270105-000000-1.vxr" ]; }

# Every wine here has the display the pages need, from its first start.
e2e_start_display
# A copy of either mode left by an earlier run goes first, as a player's would.
for dir in "$me_dir" "$all_dir"; do
    ! exists "$dir\\Uninstall.exe" || run "$dir\\Uninstall.exe" /S /RemoveRecord
done
rm -rf "$record_dir"

# The licence is a notice: its page goes on with Next, not "I Agree".
wine "$WINE_INSTALLER" >>"$WINE_LOG/installer.log" 2>&1 &
pages=$!
buttons=$(wine_probe dialog Vextorm) || fail "no installer window"
wine_end_server
wait "$pages"
[ "$(sed -n 2p <<<"$buttons")" = "&Next >" ] || fail "the licence page's button is '$(sed -n 2p <<<"$buttons")', not Next"

# The silent default: the player alone, no administrator, no desktop shortcut.
run "$WINE_INSTALLER" /S || fail "the silent install: status $?"
check_installed HKCU "$me_dir" "$me_menu"
! exists "$all_dir" || fail "a silent install put files in $all_dir"
[ -z "$(wine_reg_value 'HKLM\Software\Classes\.vxr' "")" ] || fail "a copy for the player alone wrote HKLM's classes"
! exists "$me_desktop" || fail "a desktop shortcut nobody asked for"

# The window's icon is the resource the window's GLFW loads, in several sizes.
sizes=$(wine_probe icon "$me_dir\\vextorm.exe") || fail "vextorm.exe: $sizes"
for size in 16 32 48 256; do
    [[ " $sizes " == *" $size "* ]] || fail "GLFW_ICON holds the sizes '$sizes', not 16, 32, 48 and 256"
done

# Everyone's copy beside it, with a desktop shortcut.
run "$WINE_INSTALLER" /S /AllUsers /Desktop || fail "the install for everyone: status $?"
check_installed HKLM "$all_dir" "$all_menu"
check_shortcut "$all_desktop" "$all_dir"

# A reinstall over the player's copy takes the old one away first, silently: the
# record stays.
make_record
run "$WINE_INSTALLER" /S || fail "the silent reinstall: status $?"
check_installed HKCU "$me_dir" "$me_menu"
record_kept || fail "a reinstall took the record or the replays"

# The player's copy goes silently: the record stays, and everyone's copy too.
run "$me_dir\\Uninstall.exe" /S || fail "the player's uninstall: status $?"
check_gone HKCU "$me_dir" "$me_menu"
record_kept || fail "a silent uninstall took the record or the replays"
check_installed HKLM "$all_dir" "$all_menu"

# Everyone's copy through its pages: Uninstall, then No to keeping the record.
wine "$all_dir\\Uninstall.exe" >>"$WINE_LOG/installer.log" 2>&1 &
pages=$!
wine_probe click Vextorm 1 || fail "no uninstaller window"
wine_probe click Vextorm 7 || fail "the uninstaller did not ask about the record"
wine_probe click Vextorm 1 || fail "the uninstaller did not finish"
wineserver -w
wait "$pages"
check_gone HKLM "$all_dir" "$all_menu"
! exists "$all_desktop" || fail "the desktop shortcut is still there"
[ ! -e "$record_dir" ] || fail "the record was to go on No: $(find "$record_dir")"

# /RemoveRecord gives a silent uninstall the same answer.
run "$WINE_INSTALLER" /S || fail "the silent reinstall: status $?"
make_record
run "$me_dir\\Uninstall.exe" /S /RemoveRecord || fail "the uninstall with /RemoveRecord: status $?"
check_gone HKCU "$me_dir" "$me_menu"
[ ! -e "$record_dir" ] || fail "the record was to go with /RemoveRecord: $(find "$record_dir")"

# Not a key left naming the game or its replays, in either half of the registry.
wine_end_server
left=$(grep -i -n 'vextorm\|\.vxr' "$WINEPREFIX/user.reg" "$WINEPREFIX/system.reg")
[ -z "$left" ] || fail "the registry still holds: $left"
echo "installer: the licence a notice; the player's copy and everyone's, their shortcuts, .vxr and uninstall entries, each uninstalled on its own, the record kept silently and removed on No and with /RemoveRecord, no key left"
