#!/usr/bin/env python3
"""The web build on its real page in headless Chromium, driven through the DevTools
protocol (cdp.py), checked against the desktop build and the generated pictures with
the same image measures as the desktop end-to-end tests (tests/e2e/lib.sh).

    web_test.py page|no_webgl|powers|round|replays

Needs VEXTORM_GAME_DIR (the native game directory) and VEXTORM_BUILD_DIR (the build
directory, whose web/site the web build wrote; bash scripts/web.sh --build).
"""
import base64
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

import touch_lib
from cdp import Browser, Failure, Server, check, log

HERE = os.path.dirname(os.path.abspath(__file__))
LIB = os.path.join(HERE, "..", "e2e", "lib.sh")
GAME_DIR = os.environ.get("VEXTORM_GAME_DIR", "")
BUILD = os.environ.get("VEXTORM_BUILD_DIR", "")
SITE = os.path.join(BUILD, "web", "site")
GFX = os.path.join(GAME_DIR, "gfx")


# ---------------------------------------------------------------------- the desktop's measures
def e2e(fn, *args):
    """One function of tests/e2e/lib.sh, e.g. e2e("e2e_diff", a, b, 0, 0, 1280, 60)."""
    r = subprocess.run(["bash", "-c", '. "$0"; "$@"', LIB, fn] + [str(a) for a in args],
                       capture_output=True, text=True)
    check(r.returncode == 0, "%s failed: %s" % (fn, r.stderr.strip()[-400:]))
    return r.stdout.strip()


def num(fn, *args):
    return float(e2e(fn, *args))


def desktop_title(out, record=None):
    """A screenshot of the desktop build's title two seconds in, with `record` as user.dat."""
    script = ('e2e_start_display; e2e_make_workdir; '
              '[ -z "$2" ] || printf "%b" "$2" >"$E2E_WORK/user.dat"; '
              'e2e_start_game; sleep 2; e2e_shot "$1"')
    data = "" if record is None else "".join("\\0%03o" % b for b in record)
    r = subprocess.run(["bash", "-c", '. "$0"; ' + script, LIB, out, data], capture_output=True, text=True)
    check(r.returncode == 0 and os.path.isfile(out), "the desktop title shot failed: " + r.stderr[-400:])
    return out


def new_white_profile(before, after, x, y, w, h):
    """Per column of a region, how much of it turned near-white from one shot to the
    next (0..255): the bolt's core, and none of the walkers' colours."""
    def mask(png):
        return ["(", png, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-fuzz", "22%", "-fill", "white",
                "-opaque", "white", "-fill", "black", "+opaque", "white", "-colorspace", "gray", ")"]
    # after AND NOT before, for masks of 0 and 1: after x |after - before|
    cmd = (["convert"] + mask(after) + mask(before) +
           ["(", "-clone", "0", "-clone", "1", "-compose", "difference", "-composite", ")", "-delete", "1",
            "-compose", "multiply", "-composite", "-scale", "%dx1!" % w, "-depth", "8", "gray:-"])
    return list(subprocess.run(cmd, capture_output=True, check=True).stdout)


def orange_profile(png):
    """The ticker's orange text, per column of the bar at the bottom: how much of it is lit."""
    cmd = ["convert", png, "-crop", "1280x44+0+906", "+repage", "-fuzz", "15%", "-fill", "white",
           "-opaque", "rgb(255,161,0)", "-fill", "black", "+opaque", "white", "-colorspace", "gray",
           "-scale", "1280x1!", "-depth", "8", "gray:-"]
    return list(subprocess.run(cmd, capture_output=True, check=True).stdout)


def best_alignment(a, b, min_overlap=500):
    """The smallest mean difference between two windows of one scrolling line, over
    every shift of one against the other that overlaps enough."""
    best = None
    n = len(a)
    for d in range(-(n - min_overlap), n - min_overlap + 1):
        lo, hi = max(0, -d), min(n, n - d)
        s = sum(abs(a[i] - b[i + d]) for i in range(lo, hi)) / (hi - lo)
        best = s if best is None else min(best, s)
    return best


# ---------------------------------------------------------------------- the page
class Session:
    """A server (or the one given) and a browser on a profile, closed however the
    test ends; a server given stays up."""

    def __init__(self, tmp, profile=None, server=None, **browser_args):
        self.own_server = server is None
        self.server = server or Server(SITE)
        self.browser = None
        try:
            self.browser = Browser(profile or os.path.join(tmp, "profile"), **browser_args)
        except BaseException:
            if self.own_server:
                self.server.close()
            raise

    def __enter__(self):
        return self.browser, self.server.url

    def __exit__(self, *exc):
        if exc[0] is not None and self.browser:
            log("chromium's last words:\n" + self.browser.stderr_tail())
            log("console: %s" % self.browser.console[-15:])
        if self.browser:
            self.browser.close()
        if self.own_server:
            self.server.close()


# Runs before the page's own script: every AudioContext made is noted for audio_states.
AUDIO_WATCH = """(() => { const Native = window.AudioContext; if (!Native) return;
  const seen = window.__test_audio = [];
  window.AudioContext = class extends Native { constructor(...a) { super(...a); seen.push(this); } }; })()"""


def audio_states(b):
    """The state of every AudioContext the page made and did not close."""
    return [s for s in b.js("(window.__test_audio || []).map(c => c.state)") if s != "closed"]


def until(b, path, measure, ok, timeout=10, frame=False):
    """Shots (or the canvas's frames) until measure(shot) is ok or the time is up;
    the last measure."""
    deadline = time.monotonic() + timeout
    while True:
        value = measure(b.frame(path) if frame else b.shot(path))
        if ok(value) or time.monotonic() > deadline:
            return value
        time.sleep(0.3)


def frames(b, tmp, name, count=4, gap=0.06):
    """A few of the canvas's frames in a row (a loaded machine may draw the next late)."""
    out = []
    for i in range(count):
        out.append(b.frame(os.path.join(tmp, "%s-%d.png" % (name, i))))
        time.sleep(gap)
    return out


def resize(b, width, height):
    """A new page size, once the page has fitted the canvas to it."""
    b.set_size(width, height)
    scale = min(width / 1280, height / 960)
    b.wait_for("(r => Math.abs(r.width - %f) < 1 && Math.abs(r.left - %f) < 1)"
               "(document.getElementById('canvas').getBoundingClientRect())" %
               (1280 * scale, (width - 1280 * scale) // 2), 20,
               "the canvas was not fitted to a %dx%d page" % (width, height))
    time.sleep(0.3)


def canvas_rect(b):
    return b.js("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                " return [r.left, r.top, r.width, r.height]; })()")


def enter_play(b):
    b.click(640, 480)
    time.sleep(1.5)
    b.click(640, 480)
    time.sleep(1.2)


def test_page(tmp):
    desktop = desktop_title(os.path.join(tmp, "desktop-title.png"))
    with Session(tmp) as (b, url):
        # On a slow line the bar fills while the data downloads.
        b.call("Network.enable")
        b.call("Network.emulateNetworkConditions", offline=False, latency=20, downloadThroughput=400000,
               uploadThroughput=-1)
        b.call("Page.navigate", url=url)
        seen = set()
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            state, value = b.js("document.body ? [document.body.dataset.state, "
                                "document.getElementById('loading').getAttribute('aria-valuenow')] : [null, null]")
            if state == "running":
                break
            if state == "loading" and value is not None:
                seen.add(int(value))
            time.sleep(0.05)
        log("loading bar: %s" % sorted(seen))
        check(any(0 < v < 100 for v in seen), "no loading bar part-way while the data downloaded: %s" % sorted(seen))
        b.call("Network.emulateNetworkConditions", offline=False, latency=0, downloadThroughput=-1,
               uploadThroughput=-1)

        # A page opened smaller than the game shows all of it, fitted from the start,
        # not only after the window is resized (the game's own start sets the canvas's size).
        b.set_size(1000, 700)
        b.open(url)
        time.sleep(1)
        left, top, w, h = canvas_rect(b)
        log("opened at 1000x700: canvas at (%.1f, %.1f), %.1f x %.1f" % (left, top, w, h))
        check(abs(w - 933) <= 1 and abs(h - 700) <= 1 and abs(left - 33) <= 1 and abs(top) <= 1,
              "a page opened at 1000x700 does not show the whole canvas fitted: %s" % [left, top, w, h])
        b.set_size(1280, 960)

        b.call("Page.addScriptToEvaluateOnNewDocument", source=AUDIO_WATCH)
        b.open(url)
        looks = b.js("(() => { const c = document.getElementById('canvas'), s = getComputedStyle(c);"
                     " return {w: c.width, h: c.height, cursor: s.cursor, crisp: c.classList.contains('crisp'),"
                     " alpha: Module.ctx.getContextAttributes().alpha, rect: c.getBoundingClientRect().toJSON()}; })()")
        log("canvas: %s" % json.dumps(looks))
        check(looks["w"] == 1280 and looks["h"] == 960, "the canvas is not 1280 x 960: %s" % looks)
        check(looks["cursor"] == "none", "the system pointer shows over the canvas (%s)" % looks["cursor"])
        check(looks["alpha"] is False, "the canvas's WebGL context has alpha")
        check(looks["crisp"] and looks["rect"]["width"] == 1280 and looks["rect"]["x"] == 0,
              "at a 1280 x 960 page the canvas is not shown at scale 1, crisp: %s" % looks)

        b.move(640, 480)
        time.sleep(1.5)
        # As the page shows it; the city drifts behind the banner's lower rows, and the
        # two builds took their shots at different moments: the best of a few.
        m = min(num("e2e_diff", b.shot(os.path.join(tmp, "title-%d.png" % i)), desktop, 0, 0, 1280, 60)
                for i in range(3))
        log("title banner against the desktop's: MAE %.4f" % m)
        check(m < 0.05, "the title's banner differs from the desktop build's (MAE %.4f)" % m)

        # The game's cursor stands on the pointer at every page size, letterboxed or not
        # (the game strikes where it draws its cursor): in the canvas's own frame, the
        # cursor's picture lies at the canvas point under the pointer.
        arrow = os.path.join(GFX, "arrow_4x.png")
        for width, height, cx, cy in [(800, 600, 300, 200), (1000, 600, 900, 700), (1600, 1000, 101, 57),
                                      (1280, 960, 640, 480)]:
            resize(b, width, height)
            left, top, w, h = canvas_rect(b)
            scale = w / 1280
            # The page's pointer moves in whole page pixels: the canvas point it falls on.
            px, py = round(left + cx * scale), round(top + cy * scale)
            ex, ey = (px - left) / scale, (py - top) / scale
            b.move(px, py)
            time.sleep(0.3)
            frame = b.frame(os.path.join(tmp, "cursor-%d.png" % width))
            # The picture is drawn from that point; a fraction of a pixel may round either way.
            m, at = min((num("e2e_asset_mae", frame, round(ex) + dx, round(ey) + dy, arrow, 0, 0, 36, 56, 1),
                         (round(ex) + dx, round(ey) + dy)) for dx in (-1, 0, 1) for dy in (-1, 0, 1))
            log("page %dx%d: canvas at (%.1f, %.1f) x %.3f; pointer (%d, %d) on canvas (%.1f, %.1f); "
                "cursor's picture best at %s, MAE %.4f" % (width, height, left, top, scale, px, py, ex, ey, at, m))
            check(m < 0.03, "at a %dx%d page the cursor is not drawn under the pointer (MAE %.4f)" %
                  (width, height, m))

        before = audio_states(b)
        log("audio before a gesture: %s" % before)
        check(before and "running" not in before, "expected a suspended AudioContext before a gesture: %s" % before)

        tutorial = os.path.join(GFX, "tutorial.png")
        tw = int(e2e("identify", "-format", "%w", tutorial))
        th = int(e2e("identify", "-format", "%h", tutorial))
        b.click(640, 480)
        time.sleep(1.5)  # the title fades for 41 frames
        m = until(b, os.path.join(tmp, "tutorial.png"), lambda shot: num(
            "e2e_asset_mae", shot, 640 - tw + 40, 480 - th + 40, tutorial, 20, 20, tw - 40, th - 40, 2),
            lambda m: m < 0.03)
        log("tutorial against the generated picture: MAE %.4f" % m)
        check(m < 0.03, "a click did not leave the title for the tutorial (MAE %.4f)" % m)
        deadline = time.monotonic() + 5
        while "running" not in audio_states(b) and time.monotonic() < deadline:
            time.sleep(0.2)
        after = audio_states(b)
        check("running" in after, "the AudioContext is not running after the first click: %s" % after)

        b.click(640, 480)
        time.sleep(1)
        m = until(b, os.path.join(tmp, "play.png"), lambda shot: num(
            "e2e_asset_mae", shot, 10, 14, os.path.join(GFX, "top_icons.png"), 0, 0, 32, 32, 1), lambda m: m < 0.05,
            frame=True)
        check(m < 0.05, "a second click did not leave the tutorial for play (MAE %.4f)" % m)
        check(b.js("document.pointerLockElement === null"), "a click locked the pointer")

        # A strike lands under the pointer at every page size: in the canvas's own
        # frame, the bolt is drawn in a column 160 pixels wide centred on the canvas
        # point under the pointer, reaching up from it.
        for width, height, cx, cy in [(800, 600, 400, 600), (1000, 600, 900, 560), (1280, 960, 640, 700)]:
            resize(b, width, height)
            left, top, w, h = canvas_rect(b)
            scale = w / 1280
            b.move(left + 640 * scale, top + 100 * scale)  # no thought bubble near the strike
            time.sleep(0.3)
            frame_a = b.frame(os.path.join(tmp, "strike-%d-a.png" % width))
            px, py = left + cx * scale, top + cy * scale
            b.click(px, py, hold=0.08)
            for frame_b in frames(b, tmp, "strike-%d-b" % width):
                band = new_white_profile(frame_a, frame_b, 0, cy - 300, 1280, 280)
                at = sum(band[cx - 80:cx + 80])
                # The same width anywhere else, for comparison.
                elsewhere = max(sum(band[i:i + 160]) for i in range(0, 1280 - 160, 4) if abs(i + 80 - cx) >= 160)
                if at > 5 * elsewhere and at > 400:
                    break
            log("page %dx%d: canvas at (%.0f, %.0f) x %.3f; pointer (%.1f, %.1f) on canvas (%d, %d); new white"
                " on that column %d, at most %d elsewhere" % (width, height, left, top, scale, px, py, cx, cy, at,
                                                               elsewhere))
            check(at > 5 * elsewhere and at > 400, "at a %dx%d page no bolt stands on the pointer"
                  " (%d against %d elsewhere)" % (width, height, at, elsewhere))
            time.sleep(1.2)
    print("web page: title as on the desktop, clicks through tutorial into play, audio running, strikes under "
          "the pointer at 800x600 and 1000x600")


def test_no_webgl(tmp):
    with Session(tmp, extra_args=["--disable-3d-apis"]) as (b, url):
        b.open(url, state="no-webgl")
        text = b.js("document.getElementById('message').hidden ? '' : document.getElementById('message').innerText")
        check("WebGL" in text, "no message about WebGL: %r" % text)
        check(b.js("typeof Module === 'undefined'"), "the game was loaded without WebGL")
        shot = b.shot(os.path.join(tmp, "no-webgl.png"))
        share = num("e2e_colour_share", shot, 0, 0, 1280, 960, 255, 221, 0, "12%")
        check(share > 0.001, "the message is not on the screen (yellow share %.5f)" % share)
    print("web no_webgl: the page says WebGL is needed: %r" % text)


def test_powers(tmp):
    with Session(tmp) as (b, url):
        b.open(url)
        time.sleep(3)
        enter_play(b)
        time.sleep(2)  # the charges refill behind the title: six strikes by now
        b.move(640, 700)
        time.sleep(0.1)
        # The shots first, the measures after: the bolt fades within a second.
        before = b.frame(os.path.join(tmp, "before.png"))
        b.click(640, 700, hold=0.1)
        after = frames(b, tmp, "bolt")
        marks_before = int(e2e("e2e_count_marks", before, 60))
        check(marks_before >= 4, "expected at least 4 lightning marks, saw %d" % marks_before)
        for bolt in after:
            d = num("e2e_diff", before, bolt, 580, 250, 120, 440)
            if d > 0.05:
                break
        check(d > 0.05, "no bolt above the strike point (difference %.4f)" % d)
        marks_after = int(e2e("e2e_count_marks", bolt, 60))
        check(marks_after == marks_before - 1, "a strike should cost one charge: %d -> %d" %
              (marks_before, marks_after))

        for x in (380, 560, 760, 960):
            b.click(x, 400, button="right")
            time.sleep(0.2)
        time.sleep(0.5)
        b.click(560, 560)
        deadline = time.monotonic() + 20
        while not b.score_lines() and time.monotonic() < deadline:
            time.sleep(0.5)
        lines = b.score_lines()
        check(lines, "no score line on the console after strikes and tornadoes")
        other = [t for kind, t in b.console if kind == "log" and t not in lines]
        check(not other, "the console's standard output holds something besides score lines: %s" % other[:3])
        check(any(t.lstrip("-") != "0" for t in lines), "no signed score amount: %s" % lines[:3])
        # A shader WebGL refuses leaves the pass to the rules' drawing, the same
        # picture at many more draw calls: only raylib's complaint shows it.
        refused = [t for kind, t in b.console if "SHADER" in t]
        check(not refused, "WebGL refused the game's shader: %s" % refused[:2])
        log("hits: %d score lines, e.g. %s" % (len(lines), lines[0]))

        time.sleep(4)
        still = b.frame(os.path.join(tmp, "still.png"))
        b.key("right", 0.6)
        time.sleep(0.3)
        panned = b.frame(os.path.join(tmp, "panned.png"))
        d = num("e2e_diff", still, panned, 0, 70, 1280, 820)
        check(d > 0.02, "panning did not move the view (difference %.4f)" % d)
        b.move(640, 480)
        for _ in range(3):
            b.wheel(640, 480, -120)
            time.sleep(0.1)
        time.sleep(0.3)
        zoomed = b.frame(os.path.join(tmp, "zoomed.png"))
        d = num("e2e_diff", panned, zoomed, 0, 70, 1280, 820)
        check(d > 0.02, "the wheel did not zoom (difference %.4f)" % d)

        # Escape quits the desktop game; in a tab it must leave the game playing.
        b.key("escape")
        time.sleep(1)
        a = b.frame(os.path.join(tmp, "after-escape-a.png"))
        time.sleep(0.5)
        c = b.frame(os.path.join(tmp, "after-escape-b.png"))
        check(b.js("document.body.dataset.state") == "running", "Escape stopped the game")
        d = num("e2e_diff", a, c, 0, 70, 1280, 820)
        check(d > 0.0003, "nothing moves after Escape (difference %.5f)" % d)
    print("web powers: bolt drawn, charge spent, %d score lines, pan and zoom work, Escape leaves the game "
          "running" % len(lines))


IDB_RECORD = """(async () => {
  const db = await new Promise((ok, no) => { const r = indexedDB.open('/vextorm');
    r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); });
  if (!db.objectStoreNames.contains('FILE_DATA')) return null;
  const entry = await new Promise((ok, no) => {
    const r = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/vextorm/user.dat');
    r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); });
  db.close();
  return entry ? Array.from(entry.contents) : null;
})()"""


# Every mouse and key event the page is sent, for a round played by touch alone.
MOUSE_AND_KEYS = """(() => { window.__mouse_and_keys = [];
  for (const type of ['mousedown', 'mouseup', 'mousemove', 'click', 'contextmenu', 'wheel', 'keydown', 'keyup'])
    window.addEventListener(type, e => { if (e.isTrusted) __mouse_and_keys.push(type); }, true); })()"""


def test_round(tmp):
    # The record belongs to the page's address: the restarted browser must find the
    # same server on the same port.
    server = Server(SITE)
    try:
        round_and_restart(tmp, server)
    finally:
        server.close()


def round_and_restart(tmp, server):
    """One round on a phone held sideways, played by touch alone: a long wait on
    the title, strikes, a tornado, slow time and a zoom step by pinch, then the
    initials on the letter panel; the round's replay verified on the desktop.
    Every tap is one however late the machine delivers its end; the tornado's
    press asks for its own hold."""
    profile = os.path.join(tmp, "profile")
    with Session(tmp, profile=profile, server=server) as (b, url):
        b.touch_screen(*touch_lib.PHONE)
        b.call("Page.addScriptToEvaluateOnNewDocument", source=touch_lib.settings_script(**touch_lib.NO_HOLD))
        b.open(url)
        # Three bytes, as the desktop round test: the missing score bytes read as -1
        # each, so any score beats it. Written into the store the game mounts, then
        # read by a fresh page.
        time.sleep(1)
        b.js("""(async () => {
          const db = await new Promise((ok, no) => { const r = indexedDB.open('/vextorm');
            r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); });
          await new Promise((ok, no) => { const t = db.transaction('FILE_DATA', 'readwrite');
            t.objectStore('FILE_DATA').put({timestamp: new Date(), mode: 33206,
              contents: new Uint8Array([81, 81, 81])}, '/vextorm/user.dat');
            t.oncomplete = ok; t.onerror = () => no(t.error); });
          db.close(); return true; })()""", await_promise=True)
        b.call("Page.addScriptToEvaluateOnNewDocument", source=MOUSE_AND_KEYS)
        b.open(url)
        touch_lib.watch_charges(b)
        time.sleep(30)  # the title drifts on its own for a while
        touch_lib.enter_play_by_touch(b)
        started = time.monotonic()
        for x in (300, 500, 700, 900):
            touch_lib.tap(b, x, 540)
            touch_lib.wait_frames(b, 10)
        touch_lib.wait_state(b, lambda s: s["t_charge"] >= 1, "no tornado ready")
        touch_lib.long_press(b, 640, 500, hold_ms=touch_lib.REAL_HOLD_MS)
        slow = b.js("(r => [r.left + r.width / 2, r.top + r.height / 2])"
                    "(document.getElementById('touch-slow').getBoundingClientRect())")
        b.finger_down(9, *slow)
        touch_lib.wait_state(b, lambda s: s["slow_time"] == 1, "the slow-time button did not slow time", 20)
        time.sleep(2)
        b.finger_up(9)
        touch_lib.wait_state(b, lambda s: s["slow_time"] == 0, "slow time did not end with the button", 20)
        left, top, w, h = touch_lib.canvas_rect(b)
        zoom = touch_lib.zoom_to(b, (left + w / 2, top + h / 2), 1.1)
        check(abs(zoom - 1.1) < 0.001, "a pinch did not zoom one step in: %.4f" % zoom)
        # A drag, so the replay verified below carries the pan's hand-offs too.
        before = touch_lib.state(b)
        x0, y0 = touch_lib.page_point(b, 900, 700)
        b.finger_down(3, x0, y0)
        for i in range(1, 6):
            b.finger_move(3, x0 - 20 * i, y0 - 10 * i)
            touch_lib.wait_frames(b, 2)
        b.finger_up(3)
        after = touch_lib.wait_state(b, lambda s: s["target_x"] != before["target_x"], "a drag did not pan", 20)
        log("a drag moved the view from (%.1f, %.1f) to (%.1f, %.1f)" % (before["target_x"], before["target_y"],
                                                                     after["target_x"], after["target_y"]))
        touch_lib.log_state(b, "the round's moves made")

        while touch_lib.state(b)["game_over"] == 0:
            check(b.js("document.body.dataset.state") == "running", "the game stopped during the round")
            check(time.monotonic() - started < 900, "no summary screen within 15 minutes")
            time.sleep(5)
        log("summary after %.0f s of play" % (time.monotonic() - started))
        poll = os.path.join(tmp, "summary.png")
        b.frame(poll)
        check(num("e2e_colour_share", poll, 300, 340, 680, 80, 255, 203, 0, "12%") > 0.02, "no summary on the screen")

        # A tap is Space on the summary; the record was beaten, so the initials follow.
        touch_lib.tap(b, 640, 480)
        touch_lib.wait_state(b, lambda s: s["game_over"] == 2, "a tap did not leave the summary", 30)
        b.wait_for("getComputedStyle(document.getElementById('touch-keys')).display !== 'none'", 20,
                   "no letter panel for the initials")
        for letter in "ABC":
            touch_lib.tap_element(b, '.touch-key[data-key="%d"]' % ord(letter))
        # The two-second pause, then the record is written and the next title begins.
        touch_lib.wait_state(b, lambda s: s["game_over"] == 0, "the initials screen did not end", 60)
        deadline = time.monotonic() + 30
        while True:
            stored = b.js(IDB_RECORD, await_promise=True)
            if stored or time.monotonic() > deadline:
                break
            time.sleep(0.5)
        log("stored in IndexedDB: %s" % stored)
        check(stored and len(stored) == 7, "no 7-byte record in IndexedDB: %s" % stored)
        check(bytes(stored[:3]) == b"ABC", "the record does not start with ABC: %s" % stored)
        score = int.from_bytes(bytes(stored[3:]), "big")
        check(0 <= score <= 99999999, "stored score %d out of range" % score)

        # The round's replay, as the page offers it for download and keeps it in
        # IndexedDB: the same bytes, which the desktop's verifier plays to the stored score.
        b.wait_for("!document.getElementById('replay-download').hidden", 30, "no replay offered for download")
        offered = base64.b64decode(b.js(
            "fetch(document.getElementById('replay-download').href).then(r => r.arrayBuffer()).then(a => {"
            " const u = new Uint8Array(a); let s = ''; for (let i = 0; i < u.length; i++) s += String.fromCharCode(u[i]);"
            " return btoa(s); })", await_promise=True))
        deadline = time.monotonic() + 30
        while not b.js("Module.vextorm_replays.load('last').then(r => { window.__last = r; return !!r &&"
                       " r.bytes.length === %d; })" % len(offered), await_promise=True):
            check(time.monotonic() < deadline, "IndexedDB holds no last replay of the offered one's size")
            time.sleep(0.5)
        check(bytes_in_page(b, "window.__last.bytes") == offered, "IndexedDB's last replay is not the one offered")
        # What it claims of the score lines is what the page printed, byte for byte.
        printed = "".join(line + "\n" for line in b.score_lines()).encode()
        count, claimed = struct.unpack_from("<IQ", offered, 120)
        h = 14695981039346656037
        for byte in printed:
            h = ((h ^ byte) * 1099511628211) % (1 << 64)
        log("score lines: %d claimed, %d printed; hash %016x claimed, %016x printed" %
            (count, printed.count(b"\n"), claimed, h))
        check(count == printed.count(b"\n") and claimed == h, "the replay's score lines are not the ones printed")
        round_replay = os.path.join(tmp, "round.vxr")
        with open(round_replay, "wb") as f:
            f.write(offered)

        sent = {m: n for m, n in b.sent.items() if m.startswith("Input.")}
        seen = b.js("window.__mouse_and_keys")
        log("input sent: %s; mouse and key events on the page: %d" % (sent, len(seen)))
        check(set(sent) == {"Input.dispatchTouchEvent"}, "the round was not played by touch alone: %s" % sent)
        check(not seen, "the page saw mouse or key events: %s" % seen[:5])

    r = subprocess.run([os.path.join(GAME_DIR, "vextorm"), "--verify", round_replay], capture_output=True, text=True,
                       timeout=300)
    verdict = r.stdout.strip()
    log("the round's replay, %d bytes, on the desktop: %d %s %s" % (len(offered), r.returncode, verdict,
                                                                   r.stderr.strip()))
    check(r.returncode == 0 and verdict.startswith("verified: score %d, " % score),
          "the round's replay does not verify to the stored score %d: %s" % (score, verdict))

    # The same profile in a new browser: the record comes back from IndexedDB and the
    # title's ticker shows it, as the desktop build shows the same file.
    desktop = desktop_title(os.path.join(tmp, "desktop-record-title.png"), record=stored)
    with Session(tmp, profile=profile, server=server) as (b, url):
        b.open(url)
        again = b.js(IDB_RECORD, await_promise=True)
        check(again == stored, "after a restart IndexedDB holds %s, not %s" % (again, stored))
        time.sleep(2)
        title = b.frame(os.path.join(tmp, "next-title.png"))
    web_line, desktop_line = orange_profile(title), orange_profile(desktop)
    check(sum(web_line) > 1280 * 5, "no orange ticker text on the title after the restart")
    same = best_alignment(web_line, desktop_line)
    # The built-in record's line, as a measure of how far another text lies.
    default = desktop_title(os.path.join(tmp, "desktop-default-title.png"))
    other = best_alignment(web_line, orange_profile(default))
    log("ticker against the desktop's with the same record: %.2f; with the built-in one: %.2f" % (same, other))
    # The same text lines up exactly (0 here); another record's digits and initials do not.
    check(same < 1.0 and other > same + 1.5, "the title after the restart does not show the saved record "
          "(%.2f against the same record, %.2f against the built-in one)" % (same, other))
    print("web round: played by touch alone; summary, initials ABC and score %d stored in IndexedDB, its replay "
          "offered and kept, verified to that score on the desktop, the record shown on the title after a restart"
          % score)


def bytes_in_page(b, expression):
    """A Uint8Array of the page's, as bytes."""
    data = b.js("(() => { const a = %s; let s = ''; for (let i = 0; i < a.length; i++) s += String.fromCharCode(a[i]);"
                " return btoa(s); })()" % expression)
    return base64.b64decode(data)


def replay_playing(b):
    return b.js("!!(Module.vextorm && Module.vextorm.replaying)")


def test_replays(tmp):
    # A stretch of a round the desktop's code recorded (the soak's player, through
    # the raylib double, which has the game's own generator).
    made = os.path.join(tmp, "made")
    os.mkdir(made)
    frames = 420
    subprocess.run([os.path.join(BUILD, "tests", "soak", "replay_maker"), made, "--stretch", str(frames), "--seed", "21"],
                   check=True, capture_output=True, timeout=60)
    (desktop_replay,) = [os.path.join(made, n) for n in os.listdir(made)]
    with Session(tmp) as (b, url):
        b.open(url)
        time.sleep(1)
        # Chosen with the page's own button, as a player does.
        node = b.call("DOM.querySelector", nodeId=b.call("DOM.getDocument")["root"]["nodeId"],
                      selector="#replay-file")["nodeId"]
        b.call("DOM.setFileInputFiles", nodeId=node, files=[desktop_replay])
        b.wait_for("Module.vextorm && Module.vextorm.replaying", 20, "the chosen replay did not start")
        b.wait_for("!document.getElementById('replay-stop').hidden", 10, "no Stop while the replay plays")
        b.move(100, 900)
        time.sleep(1)
        shot = b.frame(os.path.join(tmp, "replaying.png"))
        mark = num("e2e_colour_share", shot, 1040, 68, 230, 40, 230, 41, 55, "12%")
        check(mark > 0.05, "no REPLAY mark on the canvas (%.4f)" % mark)
        b.wait_for("Module.vextorm && !Module.vextorm.replaying", 300, "the replay did not end")
        verdict = b.js("Module.vextorm_replay_verdict")
        log("the desktop's replay in the page: %s" % verdict)
        check(verdict.startswith("verified: ") and (", %d frames" % frames) in verdict,
              "the desktop's replay did not hold in the page: %s" % verdict)
        b.wait_for("Module.vextorm.game_mode === 0 && document.getElementById('replay-stop').hidden", 10,
                   "after the replay the page is not back on the live title, its Stop hidden,")
        # The console carries the verdict; no score line while a replay plays.
        check(not b.score_lines(), "score lines while a replay played: %s" % b.score_lines()[:3])

        # Stop hands the game back to the live title at once.
        b.js("Module.vextorm_replays.play(new Uint8Array(%s))" % list(open(desktop_replay, "rb").read()))
        b.wait_for("Module.vextorm && Module.vextorm.replaying", 20, "the replay did not start again")
        time.sleep(1)
        b.click(*stop_button(b))
        b.wait_for("Module.vextorm && !Module.vextorm.replaying", 10, "Stop did not stop the replay")
        check(b.js("Module.vextorm_replay_verdict") == "stopped before its end", "after Stop: %s" %
              b.js("Module.vextorm_replay_verdict"))
        b.wait_for("Module.vextorm.game_mode === 0", 10, "after Stop the game is not on its title")

        # A stretch played in the page: through the title and the tutorial, strikes,
        # a tornado, a zoom step, slow time and a pointer on the move; then the page
        # asks for it, and the desktop's verifier holds it.
        before = b.js("Module.vextorm.frame")
        b.click(640, 480)
        time.sleep(1.5)
        b.click(640, 480)
        time.sleep(1)
        for x in (300, 500, 700, 900):
            b.click(x, 540)
            time.sleep(0.2)
        b.click(600, 400, button="right")
        b.wheel(640, 480, -120)
        time.sleep(0.2)
        b.call("Input.dispatchKeyEvent", type="keyDown", key="Shift", code="ShiftLeft", windowsVirtualKeyCode=16,
               nativeVirtualKeyCode=16)
        for x in range(200, 1100, 60):
            b.move(x, 300 + x // 3)
            time.sleep(0.03)
        b.click(450, 650)
        b.call("Input.dispatchKeyEvent", type="keyUp", key="Shift", code="ShiftLeft", windowsVirtualKeyCode=16,
               nativeVirtualKeyCode=16)
        b.key("right", 0.4)
        b.js("Module.vextorm_last_replay = null; Module.vextorm_replays.cut()")
        b.wait_for("Module.vextorm_last_replay", 10, "the page kept no stretch")
        played = b.js("Module.vextorm.frame") - before
        page_replay = os.path.join(tmp, "page.vxr")
        with open(page_replay, "wb") as f:
            f.write(bytes_in_page(b, "Module.vextorm_last_replay.bytes"))
        # Stored as the last replay (its writing goes on after the game hands it over).
        deadline = time.monotonic() + 10
        while not b.js("Module.vextorm_replays.load('last').then(r => { window.__last = r; return !!r &&"
                       " r.bytes.length === Module.vextorm_last_replay.bytes.length; })", await_promise=True):
            check(time.monotonic() < deadline, "IndexedDB holds no last replay")
            time.sleep(0.2)
        check(bytes_in_page(b, "window.__last.bytes") == open(page_replay, "rb").read(),
              "IndexedDB's last replay is not the one the page kept")
        check(b.js("!document.getElementById('replay-download').hidden"), "no download offered")
        lines = len(b.score_lines())
    r = subprocess.run([os.path.join(GAME_DIR, "vextorm"), "--verify", page_replay], capture_output=True, text=True,
                       timeout=60)
    log("the page's stretch of %d frames (%d score lines) on the desktop: %d %s" % (played, lines, r.returncode,
                                                                                  r.stdout.strip()))
    check(r.returncode == 0 and r.stdout.startswith("verified: "),
          "the page's replay does not hold on the desktop: %d %s %s" % (r.returncode, r.stdout, r.stderr))
    print("web replays: a desktop replay chosen on the page plays and holds, Stop returns to the title, a page's "
          "stretch is stored, offered and holds on the desktop")


def stop_button(b):
    r = b.js("(() => { const r = document.getElementById('replay-stop').getBoundingClientRect();"
             " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
    return r[0], r[1]


TESTS = {"page": test_page, "no_webgl": test_no_webgl, "powers": test_powers, "round": test_round,
         "replays": test_replays}


def main(tests=TESTS, script="web_test.py"):
    """Runs the test the command line names, in a directory of its own kept on failure."""
    if len(sys.argv) != 2 or sys.argv[1] not in tests:
        sys.exit("usage: %s %s" % (script, "|".join(tests)))
    tmp = tempfile.mkdtemp(prefix="vextorm-web.")
    try:
        check(os.path.isdir(GFX), "set VEXTORM_GAME_DIR to the directory holding gfx/ and sfx/")
        tests[sys.argv[1]](tmp)
    except Failure as e:
        print("FAIL: %s" % e, file=sys.stderr)
        print("(pictures kept in %s)" % tmp, file=sys.stderr)
        sys.exit(1)
    if os.environ.get("WEB_KEEP"):
        log("kept %s" % tmp)
    else:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
