#!/usr/bin/env bash
# The Windows verifier, vextorm-verify.exe from the unpacked ZIP, run directly and
# through vextorm.exe --verify, gives every file the verdict the Linux verifier
# gives it, line and status: a replay that holds, tampered copies, a damaged one,
# a file that is no replay, one that is missing, and a replay under a name that is
# not ASCII. The replays are made natively through the raylib double (replay_maker).
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
: "${VEXTORM_BUILD_DIR:?set VEXTORM_BUILD_DIR to the desktop build directory}"
fail() { echo "FAIL: $*" >&2; exit 1; }
linux="$VEXTORM_BUILD_DIR/game/vextorm-verify"
game="$WINE_ZIP_TREE/vextorm.exe"
verifier="$WINE_ZIP_TREE/vextorm-verify.exe"
file -b "$verifier" | grep -q '^PE32+ executable (console) x86-64' ||
    fail "$verifier is not a 64-bit Windows console program: $(file -b "$verifier")"

work=$(mktemp -d)
trap 'rm -rf "$work"; wine_end_server' EXIT
mkdir "$work/made" "$work/cases"
"$VEXTORM_BUILD_DIR/tests/soak/replay_maker" "$work/made" --cycles 1 --seed 11 >"$work/maker.log" 2>&1 ||
    fail "replay_maker: $(tail -n2 "$work/maker.log")"
made=$(ls "$work"/made/*.vxr)
"$VEXTORM_BUILD_DIR/tests/soak/replay_tamper" "$made" "$work/cases" >"$work/tamper.log" 2>&1 ||
    fail "replay_tamper: $(tail -n2 "$work/tamper.log")"
cp "$made" "$work/cases/holds.vxr"
cp "$made" "$work/cases/répétée ✓.vxr"
head -c 300 "$made" >"$work/cases/cut.vxr"
echo "not a replay" >"$work/cases/text.vxr"

# One verdict, the file's own name put for its path: "STATUS: LINE".
verdict() { # file path-as-given command...
    local name=$1 path=$2 out status
    shift 2
    "$@" >"$work/out" 2>&1
    status=$?
    out=$(tr -d '\r' <"$work/out")
    printf '%s: %s\n' "$status" "${out//"$path"/$name}"
}

checked=0
for f in "$work"/cases/*.vxr "$work/cases/missing.vxr"; do
    name=$(basename "$f")
    want=$(verdict "$name" "$f" "$linux" "$f")
    win=$(winepath -w "$f" | tr -d '\r')
    for how in direct game; do
        if [ "$how" = direct ]; then
            got=$(verdict "$name" "$win" wine "$verifier" "$win")
        else
            got=$(verdict "$name" "$win" wine "$game" --verify "$win")
        fi
        [ "$got" = "$want" ] || fail "$name, $how: Windows says '$got', Linux '$want'"
    done
    echo "$name: $want"
    checked=$((checked + 1))
done
echo "verify: the Windows verifier, direct and through vextorm.exe --verify, gives the Linux verdicts on $checked files"
