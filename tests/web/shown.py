#!/usr/bin/env python3
"""Frames drawn against frames shown in the browser, for docs/performance.md
(tests/web/shown.sh runs it for two builds, alternating, on all cores and on two):

    shown.py NAME=SITE_DIR[?QUERY] ... [--runs N] [--settle SECONDS]

For each site, a fresh headless Chromium on the title and in play with two tornadoes
out, four seconds each: game frames a second (Module.vextorm.frame), the page's
animation frames a second, and frames shown a second, counted two ways: the
presented frames of a trace (cdp.presented_frames, cheap), and the frames of the
DevTools screencast in play (what the page showed, but its copies slow a page that
waits for the display, so it is measured on its own, last). Not a test: it judges
nothing. A QUERY goes on the page's address (canvas=full...); --settle waits that
long in play before counting, for a page that changes its canvas by the rate.
"""
import json
import os
import sys
import tempfile
import time

from cdp import Browser, Server, presented_frames

ANIMATION = "(() => { window.__animation = 0; const f = () => { __animation++; requestAnimationFrame(f); };" \
            " requestAnimationFrame(f); })()"


def frame(b):
    return b.js("Module.vextorm ? Module.vextorm.frame : 0")


def wait_frames(b, n):
    start = frame(b)
    b.wait_for("Module.vextorm && Module.vextorm.frame >= %d" % (start + n), 120, "the game did not draw %d frames" % n)


def into_play(b):
    """From the title into play, with two tornadoes out."""
    b.click(640, 480)
    b.wait_for("Module.vextorm.game_mode === 1", 120, "no tutorial")
    wait_frames(b, 10)
    b.click(640, 480)
    b.wait_for("Module.vextorm.game_mode === 2", 120, "no play")
    wait_frames(b, 150)  # the tornado charges
    for x in (380, 760):
        b.click(x, 400, button="right")
        wait_frames(b, 5)
    b.move(640, 600)
    wait_frames(b, 30)


def traced(b, seconds=4):
    events, marks = b.trace(seconds, mark=lambda: (frame(b), b.js("__animation"), time.monotonic()))
    span = marks[1][2] - marks[0][2]
    return {"drawn": (marks[1][0] - marks[0][0]) / span, "animation": (marks[1][1] - marks[0][1]) / span,
            "shown": presented_frames(events) / span}


def screencast(b, seconds=4):
    count = [0]
    plain = b._event

    def on_event(msg):
        if msg.get("method") == "Page.screencastFrame":
            count[0] += 1
            # Acknowledged at once from the reader thread, so the next frame is not held back.
            ack = {"id": 10 ** 7 + count[0], "method": "Page.screencastFrameAck", "sessionId": b.session,
                   "params": {"sessionId": msg["params"]["sessionId"]}}
            os.write(b._to_chrome, json.dumps(ack).encode() + b"\0")
            return
        plain(msg)
    b._event = on_event
    b.call("Page.startScreencast", format="jpeg", quality=30, maxWidth=320, maxHeight=240, everyNthFrame=1)
    time.sleep(1)
    f0, c0, t0 = frame(b), count[0], time.monotonic()
    time.sleep(seconds)
    f1, c1, t1 = frame(b), count[0], time.monotonic()
    b.call("Page.stopScreencast")
    b._event = plain
    return {"drawn": (f1 - f0) / (t1 - t0), "screencast": (c1 - c0) / (t1 - t0)}


def measure(site, settle=0):
    site, _, query = site.partition("?")
    server = Server(site)
    # The page's own choice of canvas, or the query's.
    b = Browser(tempfile.mkdtemp(prefix="vextorm-shown."), keep_frames=False, nice=0, canvas=None)
    try:
        b.call("Page.addScriptToEvaluateOnNewDocument", source=ANIMATION)
        b.open(server.url + ("?" + query if query else ""))
        wait_frames(b, 120)
        title = traced(b)
        into_play(b)
        time.sleep(settle)
        play = traced(b)
        play["canvas"] = b.js("(c => c.width + 'x' + c.height)(document.getElementById('canvas'))")
        cast = screencast(b)
    finally:
        b.close()
        server.close()
    return title, play, cast


def main():
    runs = 1
    settle = 0
    sites = []
    args = sys.argv[1:]
    while args:
        a = args.pop(0)
        if a == "--runs":
            runs = int(args.pop(0))
        elif a == "--settle":
            settle = float(args.pop(0))
        else:
            name, site = a.split("=", 1)
            sites.append((name, site))
    for run in range(runs):
        for name, site in sites:
            title, play, cast = measure(site, settle)
            print("%s run %d: title drawn %.1f, animation %.1f, shown %.1f; play drawn %.1f, animation %.1f, "
                  "shown %.1f (canvas %s); play under the screencast drawn %.1f, screencast %.1f" % (
                      name, run + 1, title["drawn"], title["animation"], title["shown"], play["drawn"],
                      play["animation"], play["shown"], play["canvas"], cast["drawn"], cast["screencast"]), flush=True)


if __name__ == "__main__":
    main()
