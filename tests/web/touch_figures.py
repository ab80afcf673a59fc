#!/usr/bin/env python3
"""Shown frames per second in play, with the mouse and by touch, side by side in one
run, for docs/performance.md (tests/web/touch_figures.sh runs it on all cores and on
two). Shown frames are the page's frames as the browser composites them: DevTools'
screencast, one event a frame shown. Each turn is the same stretch of play, the
pointer moving along the same path with a strike every second: with the mouse
(moves and clicks) or a finger (a drag that pans, and taps). The turns alternate,
mouse first. Not a test: it judges nothing.

    touch_figures.py [seconds per turn] [turns each]

Needs VEXTORM_BUILD_DIR (web/site in it).
"""
import math
import os
import sys
import tempfile
import threading
import time

from cdp import Browser, Server
import touch_lib

SITE = os.path.join(os.environ.get("VEXTORM_BUILD_DIR", ""), "web", "site")


class Screencast:
    """Counts the frames DevTools' screencast sends, acknowledging each at once."""

    def __init__(self, b):
        self.b = b
        self.count = 0
        self.stop = False
        b.call("Page.startScreencast", format="jpeg", quality=10, maxWidth=320, maxHeight=240, everyNthFrame=1)
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        while not self.stop:
            try:
                e = self.b.events.get(timeout=0.2)
            except Exception:
                continue
            if e.get("method") == "Page.screencastFrame":
                self.count += 1
                self.b.call("Page.screencastFrameAck", sessionId=e["params"]["sessionId"])

    def close(self):
        self.stop = True
        self.thread.join(5)
        self.b.call("Page.stopScreencast")


def path(t, left, top, w, h):
    """Where the pointer is t seconds into a turn: a slow ellipse over the picture."""
    a = t * 0.8
    return left + w * (0.5 + 0.3 * math.cos(a)), top + h * (0.5 + 0.25 * math.sin(a))


def mouse_turn(b, seconds, rect):
    start = time.monotonic()
    next_click = 1.0
    while True:
        t = time.monotonic() - start
        if t >= seconds:
            return
        x, y = path(t, *rect)
        if t >= next_click:
            b.click(x, y, hold=0.06)
            next_click += 1.0
        else:
            b.move(x, y)
            time.sleep(0.04)


def touch_turn(b, seconds, rect):
    start = time.monotonic()
    next_tap = 1.0
    x, y = path(0, *rect)
    b.finger_down(0, x, y)
    while True:
        t = time.monotonic() - start
        if t >= seconds:
            break
        x, y = path(t, *rect)
        if t >= next_tap:
            b.finger_up(0)
            b.tap(x, y, hold=0.06, ident=1)
            b.finger_down(0, x, y)
            next_tap += 1.0
        else:
            b.finger_move(0, x, y)
            time.sleep(0.04)
    b.finger_up(0)


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 8
    turns = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    server = Server(SITE)
    b = Browser(tempfile.mkdtemp(prefix="vextorm-touch-figures."), keep_frames=False, nice=0)
    try:
        # A tablet at the game's own 4:3, so both play the same picture at the same size.
        b.touch_screen(*touch_lib.TABLET)
        b.open(server.url)
        time.sleep(2)
        touch_lib.enter_play_by_touch(b)
        rect = touch_lib.canvas_rect(b)
        cast = Screencast(b)
        shown = {"mouse": [], "touch": []}
        game = {"mouse": [], "touch": []}
        for _ in range(turns):
            for kind, turn in (("mouse", mouse_turn), ("touch", touch_turn)):
                time.sleep(0.5)
                f0, c0, t0 = touch_lib.state(b)["frame"], cast.count, time.monotonic()
                turn(b, seconds, rect)
                f1, c1, t1 = touch_lib.state(b)["frame"], cast.count, time.monotonic()
                shown[kind].append((c1 - c0) / (t1 - t0))
                game[kind].append((f1 - f0) / (t1 - t0))
        cast.close()
        for kind in ("mouse", "touch"):
            print("%s: shown %.1f fps (turns %s); game frames %.1f a second" % (
                kind, sum(shown[kind]) / turns, ", ".join("%.1f" % v for v in shown[kind]),
                sum(game[kind]) / turns))
        ratio = sum(shown["touch"]) / sum(shown["mouse"])
        print("touch / mouse, shown frames: %.3f" % ratio)
    finally:
        b.close()
        server.close()


if __name__ == "__main__":
    sys.exit(main())
