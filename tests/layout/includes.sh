#!/usr/bin/env bash
# The layers of src/ by their includes: the host is on top and only it, and the
# round end's own frame loops, call into it; the platform is underneath and calls
# up into no subsystem of the game; the replay format is below everything and
# includes only its own headers, never raylib.h (a score board links it alone).
# And windows.h, whose names clash with raylib's
# (Rectangle, CloseWindow), is included only where raylib.h never is, not even
# through another header.
#   bash tests/layout/includes.sh [SRC]     (SRC defaults to the project's src/)
# Prints each include that runs the wrong way and exits 1 if there is any.
set -uo pipefail
src=${1:-$(cd "$(dirname "$0")/../../src" && pwd)}
[ -d "$src/host" ] && [ -d "$src/platform" ] || { echo "no src/host and src/platform in $src"; exit 1; }
bad=0
while IFS= read -r -d '' file; do
    rel=${file#"$src"/}
    while IFS=: read -r line target; do
        case "$rel" in
            host/*) continue ;;
            replay/*)
                [[ $target == replay/* ]] || { echo "$rel:$line: the replay format includes $target"; bad=1; } ;;
            platform/*)
                case "$target" in
                    host/*|render/*|rules/*|sim/*|powers/*)
                        echo "$rel:$line: the platform includes $target from above it"; bad=1 ;;
                esac ;;
            *)
                if [[ $target == host/* && $rel != rules/round_end.cpp ]]; then
                    echo "$rel:$line: includes $target from the host"; bad=1
                fi ;;
        esac
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" | sed -E 's/^([0-9]+):.*"([^"]*)".*/\1:\2/')
done < <(find "$src" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0)
while IFS= read -r -d '' file; do
    if grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*<raylib\.h>' "$file"; then
        echo "${file#"$src"/}: the replay format includes raylib.h"; bad=1
    fi
done < <(find "$src" -path "$src/replay/*" -type f -print0)
# The headers that bring raylib.h in, directly or through one another.
quoted() { grep -h '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$1" | sed -E 's/.*"([^"]*)".*/\1/'; }
with_raylib=" raylib.h "
while :; do
    grown=0
    while IFS= read -r -d '' header; do
        rel=${header#"$src"/}
        [[ $with_raylib == *" $rel "* ]] && continue
        for inc in $(quoted "$header"); do
            if [[ $with_raylib == *" $inc "* ]]; then with_raylib+="$rel "; grown=1; break; fi
        done
    done < <(find "$src" -type f -name '*.h' -print0)
    [ $grown = 1 ] || break
done
while IFS= read -r -d '' file; do
    grep -q '^[[:space:]]*#[[:space:]]*include[[:space:]]*<windows.h>' "$file" || continue
    for inc in $(quoted "$file"); do
        [[ $with_raylib == *" $inc "* ]] && { echo "${file#"$src"/}: includes windows.h and, through $inc, raylib.h"; bad=1; }
    done
done < <(find "$src" -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
if [ -e "$src/shell" ]; then echo "src/shell is still there"; bad=1; fi
exit $bad
