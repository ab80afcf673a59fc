#!/usr/bin/env bash
# Runs a test binary as an unprivileged user. Root ignores permissions, so as root
# the binary is copied to a world-readable temporary directory (nobody cannot
# enter a clone under root's home) and run there as nobody.
set -eu
bin=$1
shift
if [ "$(id -u)" -ne 0 ]; then
    exec "$bin" "$@"
fi
dir=$(mktemp -d /tmp/vextorm-unprivileged.XXXXXX)
trap 'rm -rf "$dir"' EXIT
cp "$bin" "$dir/"
chmod 755 "$dir" "$dir/$(basename "$bin")"
cd "$dir"
setpriv --reuid=nobody --regid=nogroup --clear-groups "$dir/$(basename "$bin")" "$@"
