#!/usr/bin/env bash
# The layering check on the project's own src/, and on small trees that break it
# one way each, so a check that passes everything is caught too.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check="$here/includes.sh"
fail=0
bash "$check" || { echo "FAIL: src/ breaks the layering"; fail=1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# name | file | its include | expected status
cases=(
    "platform up into rules|platform/sys_x.cpp|rules/rules.h|1"
    "platform up into render|platform/vid_x.cpp|render/render.h|1"
    "platform up into the host|platform/vid_x.cpp|host/host.h|1"
    "render into the host|render/screen.cpp|host/host.h|1"
    "rules into the host|rules/scoring.cpp|host/host.h|1"
    "the round end drives its own frames|rules/round_end.cpp|host/host.h|0"
    "the platform on the shared globals|platform/vid_x.cpp|game_state.h|0"
    "render down into the platform|render/screen.cpp|platform/sys.h|0"
    "the replay format up into the platform|replay/replay_file.cpp|platform/input.h|1"
    "the replay format up into rules|replay/replay_file.cpp|rules/rules.h|1"
    "the replay format up into the host|replay/replay.h|host/host.h|1"
    "the replay format on the game's globals|replay/replay_file.cpp|game_state.h|1"
    "the replay format on raylib|replay/replay.h|raylib.h|1"
    "the replay format on raylib, bracketed|replay/replay.h|<raylib.h>|1"
    "the replay format on its own header|replay/replay_file.cpp|replay/replay.h|0"
    "the platform on the replay format|platform/input.h|replay/replay.h|0"
    "rules on the replay format|rules/rules.h|replay/replay.h|0"
)
for row in "${cases[@]}"; do
    IFS='|' read -r name file include want <<<"$row"
    rm -rf "$tmp/src" && mkdir -p "$tmp/src/host" "$tmp/src/platform" "$tmp/src/$(dirname "$file")"
    if [[ $include == "<"* ]]; then
        printf '// fixture\n#include %s\n' "$include" >"$tmp/src/$file"
    else
        printf '// fixture\n#include "%s"\n' "$include" >"$tmp/src/$file"
    fi
    bash "$check" "$tmp/src" >/dev/null
    got=$?
    [ "$got" = "$want" ] || { echo "FAIL: $name: status $got, expected $want"; fail=1; }
done
# windows.h beside raylib.h, directly or through a header; and beside a header without it.
for row in "raylib directly|raylib.h|1" "raylib through a header|platform/shows.h|1" "no raylib|platform/sys.h|0"; do
    IFS='|' read -r name include want <<<"$row"
    rm -rf "$tmp/src" && mkdir -p "$tmp/src/host" "$tmp/src/platform"
    printf '#pragma once\n#include "raylib.h"\n' >"$tmp/src/platform/shows.h"
    printf '#pragma once\n' >"$tmp/src/platform/sys.h"
    printf '#include <windows.h>\n#include "%s"\n' "$include" >"$tmp/src/platform/sys_x_windows.cpp"
    bash "$check" "$tmp/src" >/dev/null
    got=$?
    [ "$got" = "$want" ] || { echo "FAIL: windows.h with $name: status $got, expected $want"; fail=1; }
done
rm -rf "$tmp/src" && mkdir -p "$tmp/src/host" "$tmp/src/platform" "$tmp/src/shell"
bash "$check" "$tmp/src" >/dev/null && { echo "FAIL: a src/shell left behind is not caught"; fail=1; }
[ $fail = 0 ] && echo "the layers hold"
exit $fail
