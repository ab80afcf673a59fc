#!/usr/bin/env bash
# Installs whichever Debian packages of the given lists are missing (one package a
# line, # comments), with sudo when not root:
#   bash scripts/packages.sh scripts/packages.txt [scripts/web-packages.txt]
set -euo pipefail

missing=()
for list in "$@"; do
    while read -r pkg; do
        case "$pkg" in ''|'#'*) continue ;; esac
        status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
        [ "$status" = "install ok installed" ] || missing+=("$pkg")
    done < "$list"
done
# npm fetches raylib's source; a machine may have it from Node.js rather than from Debian.
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}" >&2
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
