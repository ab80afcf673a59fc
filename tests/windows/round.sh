#!/usr/bin/env bash
# The wine round: the game as a Windows player gets it, installed silently by the
# NSIS installer into the prefix (for the player alone, the silent default) and
# started as its Start-menu shortcut starts it, from an empty directory. A whole
# round, the initials, and the record read back from AppData\Roaming\Vextorm;
# nothing is written where it was started, and no picture or sound is missing.
# It plays over WinHTTP on the rounds' real vextorm-board (tests/board/rounds_board.sh,
# shared with the other rounds), must end verified there with the score the round
# stored, and adds "windows SCORE" to the rounds' played file. The round's replay
# then verifies on Windows as on Linux.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$WINE_INSTALLER" ] || fail "no $WINE_INSTALLER (bash scripts/windows.sh)"
wine "$WINE_INSTALLER" /S >"$WINE_LOG/install.log" 2>&1
wineserver -w >>"$WINE_LOG/install.log" 2>&1
roaming=$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Roaming | head -n1)
menu="$roaming/Microsoft/Windows/Start Menu/Programs/Vextorm.lnk"
[ -f "$menu" ] || fail "no Start-menu entry"
# The shortcut's own target, as Windows reads it, is what the round starts.
target=$(wine_link_target "$(winepath -w "$menu" | tr -d '\r')") || fail "the shortcut cannot be read"
exe=$(wine_unix_path "$target")
[ -f "$exe" ] && [ "$(basename "$exe")" = vextorm.exe ] || fail "the Start-menu entry points at $target, which is no game"
game_dir=$(dirname "$exe")
[ "$game_dir" -ef "$roaming/../Local/Programs/Vextorm" ] || fail "the silent install is not the player's own: $target"
[ -f "$game_dir/Uninstall.exe" ] || fail "the installer put no uninstaller beside the game in $game_dir"
[ ! -e "$game_dir/portable.txt" ] || fail "the installed game is marked portable"
record="$roaming/Vextorm/user.dat"
rm -rf "$roaming/Vextorm"
mkdir -p "$(dirname "$record")"
# The wine that read the shortcut had no display: its server and desktop must be
# gone before the game's wine starts with one.
wine_end_server
VEXTORM_E2E_BOARD="$VEXTORM_BUILD_DIR/rounds-board" VEXTORM_E2E_BUILD=windows \
    VEXTORM_GAME_DIR="$game_dir" VEXTORM_GAME_BIN="$here/wine_game.sh" VEXTORM_E2E_RECORD="$record" \
    VEXTORM_E2E_EMPTY_WORKDIR=1 bash "$here/../e2e/round_test.sh" || exit

# The installed game's --verify, through the verifier beside it, says of the
# round's replay what the Linux verifier says.
replay=$(ls "$roaming"/Vextorm/replays/*.vxr | head -n1)
want=$("$VEXTORM_BUILD_DIR/game/vextorm-verify" "$replay" 2>&1)
want_status=$?
wine "$exe" --verify "$(winepath -w "$replay" | tr -d '\r')" >"$WINE_LOG/round-verify.txt" 2>&1
got_status=$?
got=$(tr -d '\r' <"$WINE_LOG/round-verify.txt")
[ "$got_status" -eq "$want_status" ] && [ "$got" = "$want" ] ||
    fail "the round's replay: Windows says '$got' (status $got_status), Linux '$want' (status $want_status)"
echo "round: started through the Start-menu shortcut; the round's replay verified on Windows as on Linux: $got"
