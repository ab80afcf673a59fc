#!/usr/bin/env python3
"""The browser's performance figures for docs/performance.md, printed one a line
(tests/web/figures.sh runs it beside the desktop build's):

  bytes transferred on a cold load, gzip as served, per file and in all;
  navigation to the first frame with a warm cache (the first clear of the canvas,
    from the page's time origin), median of several loads;
  frames per second and WebGL draw calls per frame, on the title and in play with
    tornadoes out, counted in the page.

Needs VEXTORM_BUILD_DIR (web/site in it). Not a test: it judges nothing.
"""
import os
import statistics
import sys
import tempfile
import time

from cdp import Browser, Server

SITE = os.path.join(os.environ.get("VEXTORM_BUILD_DIR", ""), "web", "site")

# Counts, in the page, the frames (a clear of the canvas's own framebuffer: the game
# clears once a frame) and the draw calls, and notes when the first frame came.
COUNTERS = """(() => {
  const c = window.__figures = {frames: 0, draws: 0, first: null};
  for (const Gl of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    if (!Gl) continue;
    const p = Gl.prototype, clear = p.clear, elements = p.drawElements, arrays = p.drawArrays;
    p.clear = function (...a) {
      if (this.getParameter(this.FRAMEBUFFER_BINDING) === null) {
        c.frames++;
        if (c.first === null) c.first = performance.now();
      }
      return clear.apply(this, a);
    };
    p.drawElements = function (...a) { c.draws++; return elements.apply(this, a); };
    p.drawArrays = function (...a) { c.draws++; return arrays.apply(this, a); };
  }
})()"""


def window(b, seconds):
    """Frames per second and draw calls per frame over the next `seconds`."""
    f0, d0 = b.js("[__figures.frames, __figures.draws]")
    t0 = time.monotonic()
    time.sleep(seconds)
    f1, d1 = b.js("[__figures.frames, __figures.draws]")
    elapsed = time.monotonic() - t0
    frames = f1 - f0
    return frames / elapsed, (d1 - d0) / max(frames, 1)


def main():
    server = Server(SITE)
    profile = tempfile.mkdtemp(prefix="vextorm-figures.")
    b = Browser(profile, keep_frames=False, nice=0)
    try:
        # Cold: nothing cached, every byte as it crosses the wire.
        b.call("Network.enable")
        b.call("Network.setCacheDisabled", cacheDisabled=True)
        names = {}
        while not b.events.empty():
            b.events.get()
        b.call("Page.addScriptToEvaluateOnNewDocument", source=COUNTERS)
        b.open(server.url)
        b.wait_for("__figures.frames > 0", 30, "no frame drawn")
        time.sleep(0.5)
        sizes = {}
        while not b.events.empty():
            e = b.events.get()
            if e.get("method") == "Network.responseReceived":
                names[e["params"]["requestId"]] = e["params"]["response"]["url"].rsplit("/", 1)[-1] or "index.html"
            elif e.get("method") == "Network.loadingFinished":
                sizes[e["params"]["requestId"]] = e["params"]["encodedDataLength"]
        per_file = sorted(((names.get(k, k), v) for k, v in sizes.items()), key=lambda kv: -kv[1])
        total = sum(v for _, v in per_file)
        print("bytes transferred, cold load: %d (%.2f MB)  %s" % (
            total, total / 1e6, ", ".join("%s %d" % kv for kv in per_file)))

        # Warm: the same profile's cache, revalidated.
        b.call("Network.setCacheDisabled", cacheDisabled=False)
        b.open(server.url)
        b.wait_for("__figures.frames > 0", 30, "no frame drawn")
        firsts = []
        for _ in range(7):
            b.open(server.url)
            b.wait_for("__figures.first !== null", 30, "no frame drawn")
            firsts.append(b.js("__figures.first"))
        firsts.sort()
        print("navigation to first frame, warm cache: median %.0f ms of %d (%.0f .. %.0f)" % (
            statistics.median(firsts), len(firsts), firsts[0], firsts[-1]))

        time.sleep(3)
        fps, draws = window(b, 5)
        print("title: %.1f fps, %.1f draw calls a frame" % (fps, draws))

        b.click(640, 480)
        time.sleep(1.5)
        b.click(640, 480)
        time.sleep(2.5)  # the tornado charges: 2 at the start, one more every five seconds
        for x in (380, 760):
            b.click(x, 400, button="right")
            time.sleep(0.2)
        b.move(640, 600)
        time.sleep(0.5)
        fps, draws = window(b, 4)
        print("play, tornadoes out: %.1f fps, %.1f draw calls a frame" % (fps, draws))
    finally:
        b.close()
        server.close()


if __name__ == "__main__":
    sys.exit(main())
