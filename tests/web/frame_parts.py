#!/usr/bin/env python3
"""What a frame in play costs Chromium's GPU process, in parts, for docs/performance.md:

    frame_parts.py SITE_DIR [--runs N]       (run under tests/web/on_cores.sh 0,1)

With software WebGL the game's draws are queued as they come and drawn when the
compositor presents the page, so the GPU process's main thread spends the frame
in SkiaOutputSurfaceImplOnGpu::SwapBuffers: the game's draws, then the page's
composite. Given here in milliseconds of that call a game frame, in play with two
tornadoes out, at ?canvas=reduced:
  page            the page as it is;
  without ground  the same with the frame's first draw (the ground) left out;
  composite only  a page of the same canvas that only clears it each animation frame,
                  so what is left is the composite;
  the same, nearest  that page with the canvas scaled by nearest neighbour.
Not a test: it judges nothing, and the pictures it makes are not the game's.
"""
import os
import shutil
import sys
import tempfile
import time

from cdp import Browser, Server
from shown import into_play, wait_frames

# Leaves out the first drawElements after each frame's viewport (the ground).
NO_GROUND = "(() => { const P = WebGLRenderingContext.prototype; let i = 0; const v = P.viewport, d = P.drawElements;" \
            " P.viewport = function () { i = 0; return v.apply(this, arguments); };" \
            " P.drawElements = function () { if (i++ === 0) return; return d.apply(this, arguments); }; })()"

PLAIN = """<!doctype html><html><head><style>html, body { margin: 0; background: #000; overflow: hidden }
#canvas { position: absolute; left: 0; top: 0; width: 1280px; height: 960px }
.nearest { image-rendering: pixelated }</style></head><body data-state="running">
<canvas id="canvas" width="960" height="720"></canvas><script>
const c = document.getElementById("canvas");
if (location.search.includes("nearest")) c.className = "nearest";
const gl = c.getContext("webgl", {alpha: false, antialias: false});
window.Module = {vextorm: {frame: 0}};
(function f() { const n = ++Module.vextorm.frame; gl.clearColor((n % 60) / 60, 0.3, 0.5, 1);
  gl.clear(gl.COLOR_BUFFER_BIT); requestAnimationFrame(f); })();
</script></body></html>
"""


def swap_ms(b, seconds=3):
    events, marks = b.trace(seconds, categories=("gpu", "viz"),
                            mark=lambda: (b.js("Module.vextorm.frame"), time.monotonic()))
    frames = marks[1][0] - marks[0][0]
    swap = sum(e["dur"] for e in events
               if e.get("ph") == "X" and e.get("name") == "SkiaOutputSurfaceImplOnGpu::SwapBuffers")
    return frames / (marks[1][1] - marks[0][1]), swap / 1000.0 / max(1, frames)


def in_play(site, script=None):
    server = Server(site)
    b = Browser(tempfile.mkdtemp(prefix="vextorm-parts."), keep_frames=False, nice=0, canvas="reduced")
    try:
        if script:
            b.call("Page.addScriptToEvaluateOnNewDocument", source=script)
        b.open(server.url)
        wait_frames(b, 60)
        into_play(b)
        return swap_ms(b)
    finally:
        b.close()
        server.close()


def plain(query):
    site = tempfile.mkdtemp(prefix="vextorm-plain.")
    with open(os.path.join(site, "index.html"), "w") as f:
        f.write(PLAIN)
    server = Server(site)
    b = Browser(tempfile.mkdtemp(prefix="vextorm-parts."), keep_frames=False, nice=0, canvas=None)
    try:
        b.open(server.url + query)
        time.sleep(2)
        return swap_ms(b)
    finally:
        b.close()
        server.close()
        shutil.rmtree(site, ignore_errors=True)


def main():
    args = sys.argv[1:]
    runs = 1
    if "--runs" in args:
        i = args.index("--runs")
        runs = int(args[i + 1])
        del args[i:i + 2]
    site = args[0]
    parts = [("page", lambda: in_play(site)), ("without ground", lambda: in_play(site, NO_GROUND)),
             ("composite only", lambda: plain("")), ("the same, nearest", lambda: plain("?nearest"))]
    for run in range(runs):
        for name, measure in parts:
            rate, ms = measure()
            print("run %d %-18s %5.1f frames a second, SwapBuffers %5.2f ms a frame" % (run + 1, name, rate, ms),
                  flush=True)


if __name__ == "__main__":
    main()
