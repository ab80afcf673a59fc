#!/usr/bin/env bash
# -ffp-contract=off in every compilation whose floats a replay carries across builds:
# the desktop's raylib, the game, the replay format's library, the verifier, and with "web" the browser's raylib and
# game. Neither x86-64 without -march nor wasm has a fused multiply-add today; this
# keeps a flag from quietly making one.
#   bash tests/layout/float_flags_test.sh BUILD_DIR [web]
set -uo pipefail
build=$1
if [ "${2:-}" = web ]; then
    files=("$build/web/raylib-build/src/CMakeFiles/raylib_static.dir/flags.make"
           "$build/web/CMakeFiles/vextorm.dir/flags.make" "$build/web/CMakeFiles/vextorm_replay.dir/flags.make")
else
    files=("$build/_deps/raylib-patched-build/src/CMakeFiles/raylib.dir/flags.make"
           "$build/CMakeFiles/vextorm_game.dir/flags.make" "$build/CMakeFiles/vextorm.dir/flags.make"
           "$build/CMakeFiles/vextorm-verify.dir/flags.make" "$build/CMakeFiles/vextorm_replay.dir/flags.make")
fi
bad=0
for f in "${files[@]}"; do
    if [ ! -f "$f" ]; then
        echo "FAIL: no $f (is that build made?)"; bad=1
    elif ! grep -E '^(C|CXX)_FLAGS' "$f" | grep -q -- '-ffp-contract=off'; then
        echo "FAIL: $f compiles without -ffp-contract=off"; bad=1
    fi
done
[ $bad -eq 0 ] && echo "every compilation of ${#files[@]} targets takes -ffp-contract=off"
exit $bad
