#!/usr/bin/env bash
# Runs a command as on a machine of only the given cores:
#   bash tests/web/on_cores.sh CPUS COMMAND [ARG...]      (CPUS as taskset takes them: 0,1)
# Pinning alone is not that machine. SwiftShader, Chromium's software GPU, starts a
# rasteriser thread for every online core of the host (fifteen here), not for the
# cores it may run on, and on two cores those threads spin and wait on each other.
# So, as root, the command also runs in a mount namespace of its own where
# /sys/devices/system/cpu/online lists just CPUS, as a two-core machine's does.
# Without root it is only pinned, and says so.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: on_cores.sh CPUS COMMAND [ARG...]" >&2; exit 2; }
cpus=$1
shift
if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null; then
    echo "on_cores.sh: not root, so pinned to $cpus only; the host's $(nproc --all) cores still show" >&2
    exec taskset -c "$cpus" "$@"
fi
online=$(mktemp /tmp/vextorm-online.XXXXXX)
trap 'rm -f "$online"' EXIT
echo "$cpus" >"$online"
chmod 644 "$online"
unshare -m bash -c 'mount --make-rprivate / && mount --bind "$1" /sys/devices/system/cpu/online &&
                    shift && exec taskset -c "$0" "$@"' "$cpus" "$online" "$@"
