#!/usr/bin/env bash
# Makes the .deb from this build with cpack, into tests/package/ of the build
# directory, for the lintian check and the installed-game test; checks that its
# Depends name the run-time libraries and no build tools.
set -euo pipefail
: "${VEXTORM_BUILD_DIR:?set VEXTORM_BUILD_DIR to the build directory}"
out="$VEXTORM_BUILD_DIR/tests/package"
rm -rf "$out"
mkdir -p "$out"
(cd "$VEXTORM_BUILD_DIR" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/vextorm_*.deb)
echo "made $deb"
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Depends: $depends"
echo "Recommends: $recommends"
fail=0
# What raylib opens at run time (GLFW's X11 libraries, GL, miniaudio's ALSA), the C
# library, and libcurl, which the game opens itself when a board is named (so
# dpkg-shlibdeps cannot see it).
for lib in libgl1 libx11-6 libxrandr2 libxi6 libxcursor1 libxinerama1 libx11-xcb1 libxrender1 libxext6 libasound2 libc6 \
    libcurl4; do
    grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || { echo "FAIL: Depends lacks $lib"; fail=1; }
done
grep -qE -- '-dev\b|cmake|build-essential|gcc|npm' <<<"$depends" && { echo "FAIL: Depends names build tools"; fail=1; }
grep -q libpulse0 <<<"$recommends" || { echo "FAIL: libpulse0 is not recommended"; fail=1; }
exit $fail
