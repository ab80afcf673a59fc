#!/usr/bin/env bash
# The board reads replays through the replay module and shares nothing else of the
# game: its quoted includes are its own headers and replay/replay.h, never the
# game's globals, rules, drawing or raylib. Checked on board/ and on fixtures that
# break it one way each.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

# Status 1 and one line per include of DIR that is neither DIR's own nor the module's.
check() {
    local dir=$1 bad=0 file inc
    for file in "$dir"/*.cpp "$dir"/*.h; do
        [ -e "$file" ] || continue
        while read -r inc; do
            if [ "$inc" = "replay/replay.h" ] || { [[ $inc != */* ]] && [ -e "$dir/$inc" ]; }; then continue; fi
            echo "$(basename "$file"): includes $inc"
            bad=1
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
        if grep -Eq '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(raylib|rlgl|raymath)\.h>' "$file"; then
            echo "$(basename "$file"): includes raylib"
            bad=1
        fi
    done
    return $bad
}

fail=0
check "$root/board" || { echo "FAIL: board/ includes what is not its own"; fail=1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for row in 'the globals|"game_state.h"|1' 'the rules|"rules/rules.h"|1' 'the drawing|"render/render.h"|1' \
           'raylib|<raylib.h>|1' 'raylib, quoted|"raylib.h"|1' 'the replay module|"replay/replay.h"|0' \
           'its own header|"util.h"|0'; do
    IFS='|' read -r name include want <<<"$row"
    rm -f "$tmp"/*
    printf '#pragma once\n' >"$tmp/util.h"
    printf '// fixture\n#include %s\n' "$include" >"$tmp/x.cpp"
    check "$tmp" >/dev/null
    got=$?
    [ "$got" = "$want" ] || { echo "FAIL: the board on $name: status $got, expected $want"; fail=1; }
done
[ $fail = 0 ] && echo "the board shares only the replay module"
exit $fail
