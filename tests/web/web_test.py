#!/usr/bin/env python3
"""The web build on its real page in headless Chromium, driven through the DevTools
protocol (cdp.py), checked against the desktop build and the generated pictures with
the same image measures as the desktop end-to-end tests (tests/e2e/lib.sh).

    web_test.py page|no_webgl|powers|round|frames|shown|storage|input|loading|replays

Needs VEXTORM_GAME_DIR (the native game directory) and VEXTORM_BUILD_DIR (the build
directory, whose web/site the web build wrote; bash scripts/web.sh --build).
"""
import base64
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request

import touch_lib
from cdp import Browser, Failure, Server, check, log, presented_frames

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


def game(b, name):
    """One of what the game publishes each frame (Module.vextorm), None before the first."""
    return b.js("window.Module && Module.vextorm ? Module.vextorm.%s : null" % name)


def wait_frames(b, count, timeout=60):
    """Until the game has drawn `count` more frames: the game's own time, whatever the
    machine's rate (the browser build runs slower than 60 a second on a small one)."""
    start = game(b, "frame") or 0
    b.wait_for("Module.vextorm && Module.vextorm.frame >= %d" % (start + count), timeout,
               "the game did not draw %d frames" % count)


def wait_mode(b, mode, timeout=60, text=None):
    b.wait_for("Module.vextorm && Module.vextorm.game_mode === %d" % mode, timeout,
               text or "the game did not reach mode %d" % mode)


def enter_play(b):
    b.click(640, 480)
    wait_mode(b, 1)
    wait_frames(b, 10)
    b.click(640, 480)
    wait_mode(b, 2)
    wait_frames(b, 30)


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
        wait_frames(b, 60)
        enter_play(b)
        wait_frames(b, 120)  # the charges refill behind the title: six strikes by now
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
  // Unsigned whatever the view: earlier builds stored a signed one (Int8Array).
  const c = entry && entry.contents;
  return c ? Array.from(new Uint8Array(c.buffer, c.byteOffset, c.byteLength)) : null;
})()"""


# Every mouse and key event the page is sent, for a round played by touch alone.
MOUSE_AND_KEYS = """(() => { window.__mouse_and_keys = [];
  for (const type of ['mousedown', 'mouseup', 'mousemove', 'click', 'contextmenu', 'wheel', 'keydown', 'keyup'])
    window.addEventListener(type, e => { if (e.isTrusted) __mouse_and_keys.push(type); }, true); })()"""


class BoardPage:
    """The page served by the shared board of the test run's rounds (the CTest
    fixture rounds_board) at /play/, standing in for a server of the test's own."""

    def __init__(self):
        self.dir = os.path.join(BUILD, "rounds-board")
        path = os.path.join(self.dir, "url")
        check(os.path.isfile(path), "no shared board: %s is missing (the fixture rounds_board starts it)" % path)
        with open(path) as f:
            self.board = f.read().strip()
        check(self.board.startswith("http://127.0.0.1:"), "the shared board's address: %r" % self.board)
        self.url = self.board + "/play/"

    def close(self):
        pass  # the fixture's, not this test's

    def entry(self, replay):
        """The board's entry, of all time, for the replay with these bytes, or None."""
        digest = hashlib.sha256(replay).hexdigest()
        offset = 0
        while True:
            with urllib.request.urlopen("%s/v1/board?period=all&limit=100&offset=%d" % (self.board, offset),
                                        timeout=30) as r:
                page = json.loads(r.read())
            for e in page["entries"]:
                if e.get("replay") == digest:
                    return e
            offset += len(page["entries"])
            if not page["entries"] or offset >= page["total"]:
                return None

    def played(self, score):
        with open(os.path.join(self.dir, "played"), "a") as f:
            f.write("browser %d\n" % score)


def test_round(tmp):
    # The record belongs to the page's address: the restarted browser finds the
    # same board on the same port.
    round_and_restart(tmp, BoardPage())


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
        # The round's ticket is asked at the page's start and waited for at most
        # 500 ms at its reset, before the title: a loaded machine's board may miss
        # that, and the round is then a local one. Such a page is loaded again.
        for attempt in range(3):
            b.open(url)
            b.wait_for("Module.vextorm && Module.vextorm.frame > 0", 60, "the game's first frame")
            line = b.js("Module.vextorm.board_line || ''")
            if line.startswith("BOARD: SENT WHEN YOU GO ON"):
                break
            log("the round's ticket had not come by its reset (%r): the page again" % line)
        check(line.startswith("BOARD: SENT WHEN YOU GO ON"), "three pages had no ticket by the round's reset")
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
            check(time.monotonic() - started < 1800, "no summary screen within 30 minutes")
            time.sleep(5)
        log("summary after %.0f s of play, %d frames" % (time.monotonic() - started, touch_lib.state(b)["frame"]))
        # The summary's box opens over a few frames, and a loaded machine draws few a second.
        poll = os.path.join(tmp, "summary.png")
        deadline = time.monotonic() + 30
        while True:
            b.frame(poll)
            shown = num("e2e_colour_share", poll, 300, 340, 680, 80, 255, 203, 0, "12%") > 0.02
            if shown or time.monotonic() > deadline:
                break
            time.sleep(1)
        check(shown, "no summary on the screen")
        line = b.js("Module.vextorm.board_line")
        log("the summary's board line: %r" % line)
        check(line.startswith("BOARD: SENT WHEN YOU GO ON"), "the round was not on the board: %r" % line)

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

        # Sent once the initials were in, verified by the board: its answer beside
        # the canvas, and the board's own list, both with the score the round printed.
        deadline = time.monotonic() + 300
        while True:
            answer = b.js("document.getElementById('board-answer').textContent")
            if answer.startswith("the round is verified") or time.monotonic() > deadline:
                break
            check(not answer.startswith("the round was refused"), "the board refused the round: %s" % answer)
            time.sleep(1)
        log("the board's answer beside the canvas: %s" % answer)
        check(answer.startswith("the round is verified, score %d: #" % score),
              "the board's answer is not the round verified with score %d: %r" % (score, answer))
        board_said = [t for _, t in b.console if t.startswith("vextorm: board: ")]
        check(not [t for t in board_said if "not sent" in t or "could not be kept" in t or "outbox" in t],
              "the round's replay went through the outbox's troubles: %s" % board_said)
        listed = server.entry(offered)
        log("the board lists the round as %s" % listed)
        check(listed is not None and listed["score"] == score,
              "the board does not list the round's replay with score %d: %s" % (score, listed))
        server.played(score)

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
    same_verdict_drawn(round_replay, r)

    # The same profile in a new browser: the record comes back from IndexedDB and the
    # title's ticker shows it, as the desktop build shows the same file.
    desktop = desktop_title(os.path.join(tmp, "desktop-record-title.png"), record=stored)
    with Session(tmp, profile=profile, server=server) as (b, url):
        b.open(url)
        # The board took the round's replay: it left the outbox then, and is not sent again.
        wait_frames(b, 10)
        check(not b.js("Module.vextorm_outbox.waiting().length"), "the outbox still holds the round's replay")
        again = b.js(IDB_RECORD, await_promise=True)
        check(again == stored, "after a restart IndexedDB holds %s, not %s" % (again, stored))
        wait_frames(b, 120)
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


# ---------------------------------------------------------------------- frames
# Before the page's script: each game frame published (Module.vextorm.frame) is
# noted with the animation frame it came in, if any. An animation frame's turn runs
# from its callbacks (and the microtasks after them, where the game resumes) to the
# next task; a frame published anywhere else was drawn between two of the page's
# redraws. __frames.rate(s) counts game frames and animation frames over s seconds.
FRAME_PROBE = """(() => {
  const p = window.__frames = {inside: 0, outside: 0, doubled: 0, animation: 0, turn: null, seen: null};
  const raf = window.requestAnimationFrame.bind(window);
  const tick = () => { p.animation++; raf(tick); };
  raf(tick);
  window.__real_raf = raf;
  window.requestAnimationFrame = (cb) => raf((t) => {
    p.turn = t;
    setTimeout(() => { if (p.turn === t) p.turn = null; });
    cb(t);
  });
  const state = {};
  Object.defineProperty(state, 'frame', {enumerable: true, get() { return p.frame; }, set(n) {
    p.frame = n;
    if (p.turn === null) { p.outside++; return; }
    p.inside++;
    if (p.seen === p.turn) p.doubled++;
    p.seen = p.turn;
  }});
  // The page's script makes Module; the game adds what it publishes to Module.vextorm.
  Object.defineProperty(window, 'Module', {configurable: true, set(m) {
    Object.defineProperty(window, 'Module', {value: m, writable: true, configurable: true});
    m.vextorm = state;
  }});
  p.rate = (s) => new Promise((done) => {
    const f0 = p.frame, a0 = p.animation, t0 = performance.now();
    setTimeout(() => { const dt = (performance.now() - t0) / 1000;
      done({game: (p.frame - f0) / dt, animation: (p.animation - a0) / dt}); }, s * 1000);
  });
})()"""

# Before the page's script: requestAnimationFrame as a display of `hz` would run it,
# from timers, as Chromium cannot be given a faster display.
FAST_DISPLAY = """(() => {
  const step = 1000 / %f, start = performance.now();
  let queue = [], k = 0, armed = false;
  const tick = () => {
    armed = false;
    const t = start + k * step, q = queue;
    queue = [];
    for (const cb of q) cb(t);
  };
  window.requestAnimationFrame = (cb) => {
    queue.push(cb);
    if (!armed) {
      armed = true;
      k = Math.max(k + 1, Math.ceil((performance.now() - start) / step));
      setTimeout(tick, Math.max(0, start + k * step - performance.now()));
    }
    return k;
  };
})()"""


def frame_rates(b, seconds=4):
    return b.js("__frames.rate(%f)" % seconds, await_promise=True)


def test_frames(tmp):
    """Every frame the game draws is drawn in an animation frame, one at most in each,
    so the page presents it; 60 game frames a second however fast the display runs."""
    server = Server(SITE)
    try:
        with Session(tmp, server=server) as (b, url):
            b.call("Page.addScriptToEvaluateOnNewDocument", source=FRAME_PROBE)
            b.open(url)
            wait_frames(b, 30)
            b.js("Object.assign(__frames, {inside: 0, outside: 0, doubled: 0})")
            rate = frame_rates(b)
            p = b.js("__frames")
            log("display's own rate: %.1f game frames a second, %.1f animation frames; %d game frames in an "
                "animation frame, %d between two, %d in one already drawn" % (
                    rate["game"], rate["animation"], p["inside"], p["outside"], p["doubled"]))
            check(p["inside"] + p["outside"] > 20, "too few game frames to judge: %s" % p)
            check(p["outside"] == 0, "%d of %d game frames were drawn between two animation frames, never "
                  "shown" % (p["outside"], p["inside"] + p["outside"]))
            check(p["doubled"] == 0, "%d animation frames had two game frames drawn" % p["doubled"])
            # The machine draws 60 when the page's own animation frames keep to 60.
            draws_60 = rate["animation"] >= 59
            check(rate["game"] <= 63, "%.1f game frames a second on a 60 Hz display" % rate["game"])
            if draws_60:
                check(rate["game"] >= 57, "%.1f game frames a second where the machine draws 60" % rate["game"])
            else:
                log("the machine drew %.1f animation frames a second, not 60: the lower bound is not judged"
                    % rate["animation"])
                check(rate["game"] >= 0.9 * rate["animation"], "the game took %.1f of %.1f animation frames a "
                      "second" % (rate["game"], rate["animation"]))

            rates = {}
            for hz in (144, 120):
                script = b.call("Page.addScriptToEvaluateOnNewDocument", source=FAST_DISPLAY % hz)["identifier"]
                b.open(url)
                wait_frames(b, 30)
                rates[hz] = frame_rates(b)["game"]
                b.call("Page.removeScriptToEvaluateOnNewDocument", identifier=script)
                log("a %d Hz display: %.1f game frames a second" % (hz, rates[hz]))
        with Session(tmp, profile=os.path.join(tmp, "unthrottled"), server=server,
                     extra_args=["--disable-frame-rate-limit", "--disable-gpu-vsync"]) as (b, url):
            b.call("Page.addScriptToEvaluateOnNewDocument", source=FRAME_PROBE)
            b.open(url)
            wait_frames(b, 30)
            rate = frame_rates(b)
            rates["unthrottled"] = rate["game"]
            log("unthrottled: %.1f game frames a second, %.1f animation frames" % (rate["game"], rate["animation"]))
    finally:
        server.close()
    for display, fps in rates.items():
        check(fps <= 63, "%.1f game frames a second at %s" % (fps, display))
        if draws_60:
            check(fps >= 57, "%.1f game frames a second at %s where the machine draws 60" % (fps, display))
    print("web frames: every game frame drawn in its own animation frame; game frames a second %s" %
          ", ".join("%s %.1f" % kv for kv in rates.items()))


SKIPPED = 77


def test_shown(tmp):
    """Shown frames against drawn ones in play, at light load."""
    cores = os.cpu_count() or 1
    free = cores - os.getloadavg()[0]
    if cores < 6 or free < 4:
        print("web shown: skipped: it needs a machine of at least 6 cores with 4 of them free; this one has %d, "
              "%.1f free (load %.1f)" % (cores, free, os.getloadavg()[0]))
        return SKIPPED
    with Session(tmp, keep_frames=False) as (b, url):
        b.open(url)
        wait_frames(b, 30)
        enter_play(b)
        for x in (380, 760):
            b.click(x, 400, button="right")
            wait_frames(b, 5)
        b.move(640, 600)
        wait_frames(b, 20)
        # Drawn frames from the game's counter, shown ones from the trace, over one span.
        events, marks = b.trace(5, mark=lambda: (game(b, "frame"), time.monotonic()))
        span = marks[1][1] - marks[0][1]
        drawn = (marks[1][0] - marks[0][0]) / span
        shown = presented_frames(events) / span
    log("in play at load %.1f of %d cores: %.1f frames drawn a second, %.1f shown" % (
        os.getloadavg()[0], cores, drawn, shown))
    check(drawn > 30, "only %.1f frames drawn a second at light load" % drawn)
    check(abs(shown - drawn) <= 0.05 * drawn, "%.1f frames shown a second of %.1f drawn" % (shown, drawn))
    print("web shown: %.1f of %.1f frames a second shown in play" % (shown, drawn))


# ---------------------------------------------------------------------- storage
# The bounded storage function, called in the page as the game calls it, on a
# directory of its own while the game plays on. Each case: what it does first,
# whether loading and storing should succeed, and what must be in IndexedDB after.
STORAGE = r"""(async (setup, reading, dir) => {
  const seed = async (name, version, entry) => {
    const db = await new Promise((ok, no) => { const r = indexedDB.open(name, version);
      r.onupgradeneeded = () => { if (!r.result.objectStoreNames.contains('FILE_DATA'))
        r.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', {unique: false}); };
      r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); });
    if (entry) await new Promise((ok, no) => { const t = db.transaction('FILE_DATA', 'readwrite');
      t.objectStore('FILE_DATA').put(entry.value, entry.key); t.oncomplete = ok; t.onerror = () => no(t.error); });
    db.close();
  };
  const frame = Module.vextorm.frame;
  await eval(setup)(seed, dir);
  const t0 = performance.now();
  const ok = await Module.vextorm_sync(dir, reading);
  const took = performance.now() - t0;
  const file = FS.analyzePath(dir + '/user.dat').exists ? Array.from(FS.readFile(dir + '/user.dat')) : null;
  return {ok, took, file, frames: Module.vextorm.frame - frame};
})(%s, %s, %s)"""

STORED = """(async (dir) => {
  const db = await new Promise((ok, no) => { const r = indexedDB.open(dir);
    r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); });
  if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); return null; }
  const e = await new Promise((ok, no) => { const r = db.transaction('FILE_DATA').objectStore('FILE_DATA')
    .get(dir + '/user.dat'); r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); });
  db.close();
  return e ? Array.from(new Uint8Array(e.contents.buffer, e.contents.byteOffset, e.contents.byteLength)) : null;
})(%s)"""

RECORD = [65, 66, 67, 0, 1, 0x86, 0xA0]          # ABC, 100000
SIGNED = [81, 81, 81, -1, -2, -3, -4]             # as an earlier build stored it
WRITE = "(seed, dir) => { FS.mkdirTree(dir); FS.writeFile(dir + '/user.dat', new Uint8Array(%s)); }"
# The next put on any store fails, once, as `how` says.
BREAK_PUT = ("(seed, dir) => { FS.writeFile(dir + '/user.dat', new Uint8Array([9, 9, 9]));"
             " const put = IDBObjectStore.prototype.put;"
             " IDBObjectStore.prototype.put = function (...a) { IDBObjectStore.prototype.put = put; %s }; }")
ENTRY = ("(seed, dir) => seed(dir, 21, {key: dir + '/user.dat', value: {timestamp: %s, mode: 33206,"
         " contents: new %s(%s)}})")
STORAGE_CASES = [
    # name, directory's suffix, setup, reading, succeeds, in IndexedDB after (None: not looked at)
    # A quota of a byte, first: Chromium lets a few bytes through, not 100 kB that do not
    # compress, and only before the page's first write.
    ("quota", "-quota", "(seed, dir) => { const a = new Uint8Array(100000); for (let i = 0; i < a.length;"
                        " i += 65536) crypto.getRandomValues(a.subarray(i, i + 65536)); FS.mkdirTree(dir);"
                        " FS.writeFile(dir + '/user.dat', a); }", False, False, None),
    ("saved", "", WRITE % RECORD, False, True, RECORD),
    ("read back", "", "(seed, dir) => FS.unlink(dir + '/user.dat')", True, True, None),
    ("abort", "", BREAK_PUT % "const r = put.apply(this, a); this.transaction.abort(); return r;", False, False,
     RECORD),
    ("exception", "", BREAK_PUT % "throw new TypeError('a broken store');", False, False, RECORD),
    ("timestamp a number", "", ENTRY % ("12345", "Uint8Array", RECORD), True, True, None),
    ("stored signed", "", ENTRY % ("new Date()", "Int8Array", SIGNED), True, True, None),
    ("database deleted", "", "(seed, dir) => new Promise((ok, no) => { FS.writeFile(dir + '/user.dat', new "
                             "Uint8Array(%s)); const r = indexedDB.deleteDatabase(dir); r.onsuccess = ok;"
                             " r.onerror = no; r.onblocked = () => no(new Error('blocked')); })" % RECORD,
     False, True, RECORD),
    ("open blocked", "-blocked", "(seed, dir) => new Promise((ok) => { const r = indexedDB.open(dir, 1);"
                                 " r.onsuccess = () => { window.__blocker = r.result; ok(); }; })", True, False, None),
    ("store after a failed read", "-blocked", WRITE % RECORD, False, False, None),
    ("newer database", "-newer", "(seed, dir) => seed(dir, 22, null)", True, False, None),
]


# A replay the game hands over (Module.vextorm_replay_kept, as at a round's end)
# after `setup`: the page stores it on its own, through the same bound. Returns the
# console lines said meanwhile (ms after the hand-over, text), when the page's "last"
# first held it, the longest a read of "last" took (a read still waiting after 3 s
# counts as 3 s), and the frames drawn meanwhile.
REPLAY_KEEP = r"""(async (setup, fill) => {
  const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
  await eval(setup)();
  const bytes = new Uint8Array(100000);
  if (fill === null) for (let i = 0; i < bytes.length; i += 65536) crypto.getRandomValues(bytes.subarray(i, i + 65536));
  else bytes.fill(fill);
  const said = [], warn = console.warn, frame = Module.vextorm.frame, t0 = performance.now();
  console.warn = (...a) => { said.push([performance.now() - t0, String(a[0])]); warn.apply(console, a); };
  let stored = null, longest = 0;
  try {
    Module.vextorm_replay_kept(bytes, 1000, true);
    while (performance.now() - t0 < 4000 && !said.length) {
      const t = performance.now();
      const last = await Promise.race([Module.vextorm_replays.load('last'), sleep(3000)]);
      longest = Math.max(longest, performance.now() - t);
      if (last && last.bytes.length === bytes.length && last.bytes.every((x, i) => x === bytes[i])) {
        stored = performance.now() - t0;
        break;
      }
      await sleep(50);
    }
  } finally {
    console.warn = warn;
  }
  return {said, stored, longest, frames: Module.vextorm.frame - frame};
})(%s, %s)"""

# What the page's "last" replay is filled with now (null: none, or not read in 3 s).
REPLAY_LAST = """Promise.race([Module.vextorm_replays.load('last'), new Promise((ok) => setTimeout(ok, 3000))])
  .then((r) => r ? r.bytes[0] : null)"""

REPLAY_CASES = [
    # name, setup, what it is filled with (None: random bytes), stored, "last" after
    # (None: not looked at). The quota's comes with the record's, before any write.
    ("replay over the quota", "() => {}", None, False, None),
    ("replay stored", "() => {}", 1, True, 1),
    ("replay aborted", "() => { const put = IDBObjectStore.prototype.put; IDBObjectStore.prototype.put ="
                       " function (...a) { IDBObjectStore.prototype.put = put; const r = put.apply(this, a);"
                       " this.transaction.abort(); return r; }; }", 2, False, 1),
    # Another tab's connection that never yields, and a deletion waiting on it (once
    # every other connection has been asked to close): every open of the replays'
    # database waits behind them.
    ("replay open blocked", "() => new Promise((ok) => { const r = indexedDB.open('vextorm-replays', 1);"
                            " r.onupgradeneeded = () => r.result.createObjectStore('replays');"
                            " r.onsuccess = () => { window.__blocker = r.result;"
                            " const d = indexedDB.deleteDatabase('vextorm-replays');"
                            " window.__deleted = new Promise((k) => { d.onsuccess = k; d.onerror = k; });"
                            " d.onblocked = ok; }; })",
     3, False, None),
    ("replay after the other tab closed", "async () => { window.__blocker.close(); await window.__deleted; }", 4,
     True, 4),
]


# Another tab's long write to the record's database holds the start's read past the
# bound; the game saves meanwhile. When the write ends, the read the call gave up on
# must not land over what the game saved.
LATE_READ = r"""(async (dir, record) => {
  const db = await new Promise((ok, no) => { const r = indexedDB.open(dir, 21);
    r.onupgradeneeded = () => r.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
    r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); });
  const tx = db.transaction('FILE_DATA', 'readwrite');
  const store = tx.objectStore('FILE_DATA');
  store.put({timestamp: new Date(), mode: 33206, contents: new Uint8Array(record)}, dir + '/user.dat');
  const until = performance.now() + 3000;
  const spin = () => { if (performance.now() < until) store.get(dir + '/user.dat').onsuccess = spin; };
  spin();
  const written = new Promise((ok) => { tx.oncomplete = ok; tx.onabort = ok; });
  const ok = await Module.vextorm_sync(dir, true);
  FS.writeFile(dir + '/user.dat', new Uint8Array([7, 7, 7]));
  await written;
  db.close();
  await new Promise((ok) => setTimeout(ok, 500));
  return {ok, file: Array.from(FS.readFile(dir + '/user.dat'))};
})(%s, %s)"""


def record_case(b, base, case):
    name, suffix, setup, reading, succeeds, after = case
    lines = len(b.console)
    r = b.js(STORAGE % (json.dumps(setup), json.dumps(reading), json.dumps(base + suffix)), await_promise=True)
    said = [t for kind, t in b.console[lines:] if t.startswith("vextorm:")]
    log("%-33s %s in %4.0f ms, %d frames drawn meanwhile, file %s; said %s" % (
        name, "ok" if r["ok"] else "failed", r["took"], r["frames"],
        r["file"] if r["file"] is None or len(r["file"]) < 10 else "of %d bytes" % len(r["file"]), said))
    check(r["ok"] == succeeds, "%s: the call %s" % (name, "failed" if succeeds else "succeeded"))
    check(r["took"] < 2500, "%s: the call took %.0f ms" % (name, r["took"]))
    check(len(said) == (0 if succeeds else 1), "%s: said %s" % (name, said))
    if after is not None or name == "quota":
        stored = b.js(STORED % json.dumps(base + suffix), await_promise=True)
        check(stored == after, "%s: IndexedDB holds %s, not %s" % (name, stored, after))
    if name in ("read back", "timestamp a number"):
        check(r["file"] == RECORD, "%s: read back %s, not %s" % (name, r["file"], RECORD))
    if name == "stored signed":
        check(r["file"] == [x & 0xFF for x in SIGNED], "%s: read back %s" % (name, r["file"]))
    if name == "open blocked":
        # The game is not the caller here, and drew on while the call waited.
        check(r["frames"] > 0, "no frame drawn in the %.0f ms the call waited" % r["took"])


def replay_case(b, case):
    name, setup, fill, succeeds, after = case
    r = b.js(REPLAY_KEEP % (json.dumps(setup), json.dumps(fill)), await_promise=True)
    log("%-33s %s, a read of it at most %4.0f ms, %d frames drawn meanwhile; said %s" % (
        name, "held after %.0f ms" % r["stored"] if r["stored"] is not None else "not held", r["longest"],
        r["frames"], ["%.0f ms: %s" % (t, line) for t, line in r["said"]]))
    check((r["stored"] is not None) == succeeds, "%s: the replay was %sstored" % (name, "not " if succeeds else ""))
    if succeeds:
        check(not r["said"], "%s: said %s" % (name, r["said"]))
    else:
        # The test's own reads of "last" say their line too, when they give up.
        store_said = [(t, line) for t, line in r["said"] if "could not be stored" in line]
        check(len(store_said) == 1 and store_said[0][0] < 2500,
              "%s: not one line within 2.5 s of the hand-over: %s" % (name, r["said"]))
    check(r["longest"] < 2500, "%s: a read of the last replay took %.0f ms" % (name, r["longest"]))
    check(b.js("document.body.dataset.state") == "running", "%s: the game stopped" % name)
    if not succeeds:
        check(r["frames"] > 0, "%s: no frame drawn while the page gave up on it" % name)
    if after is not None:
        last = b.js(REPLAY_LAST, await_promise=True)
        check(last == after, "%s: the last replay kept is filled with %s, not %s" % (name, last, after))


def test_storage(tmp):
    base = "/vextorm-test"
    with Session(tmp) as (b, url):
        b.open(url)
        wait_frames(b, 10)
        origin = url.rstrip("/")
        b.call("Storage.overrideQuotaForOrigin", origin=origin, quotaSize=1)
        check(b.call("Storage.getUsageAndQuota", origin=origin)["quota"] == 1, "the quota was not set")
        record_case(b, base, STORAGE_CASES[0])
        replay_case(b, REPLAY_CASES[0])
        b.call("Storage.overrideQuotaForOrigin", origin=origin)
        for case in STORAGE_CASES[1:]:
            record_case(b, base, case)
        for case in REPLAY_CASES[1:]:
            replay_case(b, case)
        late = b.js(LATE_READ % (json.dumps(base + "-late"), json.dumps(RECORD)), await_promise=True)
        log("a read held past the bound by another tab's write: %s, the file after it ended %s" % (
            "ok" if late["ok"] else "given up", late["file"]))
        check(not late["ok"] and late["file"] == [7, 7, 7],
              "a read given up on landed over the game's save: %s" % late)
        errors = [t for kind, t in b.console if kind in ("error", "assert")]
        check(not errors, "errors on the console: %s" % errors[:3])
    print("web storage: %d cases of the record and %d of a replay, each over within 2.5 s, the game playing on" % (
        len(STORAGE_CASES), len(REPLAY_CASES)))


# ---------------------------------------------------------------------- input
# What a notch of the desktop's wheel does: a step up (+1) zooms in by 0.1.
WHEEL_CASES = [
    # name, how, deltaY, events, whole zoom steps after them
    ("100 px toward the player", "cdp", 100, 1, -1),
    ("100 px away", "cdp", -100, 1, 1),
    ("53 px toward", "cdp", 53, 1, -1),
    ("53 px away", "cdp", -53, 1, 1),
    ("12 steps of 4 px toward", "cdp", 4, 12, 0),
    ("a 13th step of 4 px toward", "cdp", 4, 1, -1),
    ("13 steps of 4 px away", "cdp", -4, 13, 1),
    ("3 lines toward", 1, 3, 1, -1),
    ("3 lines away", 1, -3, 1, 1),
    ("a page toward", 2, 1, 1, -1),
    ("a page away", 2, -1, 1, 1),
]

WHEEL_EVENT = """document.getElementById('canvas').dispatchEvent(new WheelEvent('wheel',
  {deltaMode: %d, deltaY: %f, clientX: 640, clientY: 480, bubbles: true, cancelable: true}))"""


def test_input(tmp):
    with Session(tmp) as (b, url):
        # A button released outside the canvas: pressed on the title, released on the
        # black bar beside it, it still counts as released, and the title moves on.
        b.set_size(1600, 960)
        b.open(url)
        wait_frames(b, 30)
        b.move(800, 480)
        wait_frames(b, 2)
        b.call("Input.dispatchMouseEvent", type="mousePressed", x=800, y=480, button="left", buttons=1, clickCount=1)
        wait_frames(b, 3)
        b.call("Input.dispatchMouseEvent", type="mouseMoved", x=40, y=480, button="left", buttons=1)
        wait_frames(b, 3)
        b.call("Input.dispatchMouseEvent", type="mouseReleased", x=40, y=480, button="left", buttons=0,
               clickCount=1)
        wait_mode(b, 1, 15, "a press on the canvas released beside it was never seen released: the title stayed")
        log("released beside the canvas: the title went on to the tutorial")
        b.set_size(1280, 960)
        wait_frames(b, 10)
        # A tap shorter than a frame: Space down and up at once leaves the tutorial.
        b.key("space", hold=0)
        wait_mode(b, 2, 15, "Space pressed and released between two frames was never seen: the tutorial stayed")
        log("a tap of Space between two frames left the tutorial")
        wait_frames(b, 30)

        zoom = game(b, "zoom")
        check(abs(zoom - 1) < 1e-6, "play starts at zoom %s" % zoom)
        for name, how, delta, events, steps in WHEEL_CASES:
            for _ in range(events):
                if how == "cdp":
                    b.wheel(640, 480, delta)
                else:
                    b.js(WHEEL_EVENT % (how, delta))
                wait_frames(b, 2)
            wait_frames(b, 3)
            now = game(b, "zoom")
            log("%-28s zoom %.4f -> %.4f" % (name, zoom, now))
            check(abs(now - (zoom + 0.1 * steps)) < 1e-4, "%s: the zoom went from %.4f to %.4f, not by %+.1f" % (
                name, zoom, now, 0.1 * steps))
            zoom = now

        # A click shorter than a frame strikes, once the charges are full (no refill meanwhile).
        b.move(640, 300)
        b.wait_for("Module.vextorm.b_charge === 6", 30, "the lightning charges did not fill")
        b.click(640, 300, hold=0)
        wait_frames(b, 5)
        check(game(b, "b_charge") == 5, "a click between two frames struck %d times" % (6 - game(b, "b_charge")))
        log("a click between two frames struck once")
    print("web input: a release beside the canvas is seen, and taps shorter than a frame; the wheel zooms a step "
          "a notch, the desktop's way, in %d cases" % len(WHEEL_CASES))


# ---------------------------------------------------------------------- loading
def test_loading(tmp):
    with Session(tmp) as (b, url):
        # From disk: the page says to serve it, at once.
        b.call("Page.navigate", url="file://" + os.path.join(SITE, "index.html"))
        b.wait_for("document.body && document.body.dataset.state === 'no-server'", 10,
                   "a page opened from disk did not say it must be served")
        text = b.js("document.getElementById('message').innerText")
        check("web server" in text and "scripts/web.sh" in text, "the page from disk says %r" % text)
        log("from disk: %r" % text)

        # A file of the game's that cannot be fetched: said on the page.
        b.call("Network.enable")
        b.call("Network.setBlockedURLs", urls=["*vextorm.data"])
        b.call("Page.navigate", url=url)
        b.wait_for("document.body && document.body.dataset.state === 'stopped'", 20,
                   "a game file that could not be fetched was not said on the page")
        text = b.js("document.getElementById('message').innerText")
        log("vextorm.data blocked: %r" % text)
        check("could not be loaded" in text, "the page says %r" % text)
        b.call("Network.setBlockedURLs", urls=[])

        # The label gives the whole download as served: every file of the game, compressed.
        b.open(url)
        b.wait_for("document.getElementById('status').textContent !== 'Loading…'", 10, "the label gave no size")
        label = b.js("document.getElementById('status').textContent")
        total = 0
        for name in ("vextorm.js", "vextorm.wasm", "vextorm.data"):
            req = urllib.request.Request(url + name, method="HEAD", headers={"Accept-Encoding": "gzip"})
            with urllib.request.urlopen(req) as r:
                total += int(r.headers["Content-Length"])
        log("label %r; the game's files as served: %d bytes" % (label, total))
        check(label == "Loading… %d KB" % round(total / 1024), "the label says %r, the download is %d KB" % (
            label, round(total / 1024)))
    print("web loading: from disk it says to serve the page, a missing file is said, the label is the download")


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
        # The note says the replay is coming, then what plays: never nothing, for two
        # seconds at least, whenever the replay starts in them.
        waiting, playing = "The replay starts at the next title.", "Playing " + os.path.basename(desktop_replay)
        b.wait_for("document.getElementById('replay-note').textContent !== ''", 10, "no note for the chosen replay")
        noted = time.monotonic()
        while time.monotonic() - noted < 2 or not replay_playing(b):
            said = b.js("document.getElementById('replay-note').textContent")
            check(said in (waiting, playing), "the note said %r %.1f s in" % (said, time.monotonic() - noted))
            check(time.monotonic() - noted < 20, "the chosen replay did not start")
            time.sleep(0.05)
        b.wait_for("document.getElementById('replay-note').textContent === %s" % json.dumps(playing), 5,
                   "while it plays the note does not say what plays")
        b.wait_for("!document.getElementById('replay-stop').hidden", 10, "no Stop while the replay plays")
        b.move(100, 900)
        time.sleep(1)
        shot = b.frame(os.path.join(tmp, "replaying.png"))
        mark = num("e2e_colour_share", shot, 1040, 68, 230, 40, 230, 41, 55, "12%")
        check(mark > 0.05, "no REPLAY mark on the canvas (%.4f)" % mark)
        b.wait_for("Module.vextorm && !Module.vextorm.replaying", 300, "the replay did not end")
        verdict = b.js("Module.vextorm_replay_verdict")
        log("the desktop's replay in the page: %s" % verdict)
        check(verdict.startswith("stretch held: ") and (", %d frames" % frames) in verdict,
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
        replay_bar(b, url, tmp, open(desktop_replay, "rb").read())
    r = subprocess.run([os.path.join(GAME_DIR, "vextorm"), "--verify", page_replay], capture_output=True, text=True,
                       timeout=60)
    log("the page's stretch of %d frames (%d score lines) on the desktop: %d %s" % (played, lines, r.returncode,
                                                                                  r.stdout.strip()))
    # A stretch holds with a status and a line of its own, never a round's.
    check(r.returncode == 3 and r.stdout.startswith("stretch held: "),
          "the page's replay does not hold on the desktop: %d %s %s" % (r.returncode, r.stdout, r.stderr))
    same_verdict_drawn(page_replay, r)
    print("web replays: a desktop replay chosen on the page plays and holds, Stop returns to the title, a page's "
          "stretch is stored, offered and holds on the desktop")


def same_verdict_drawn(replay, r):
    """The verifier leaves out the drawing nothing shows: the one that draws all of it says the same."""
    d = subprocess.run([os.path.join(BUILD, "tests", "soak", "vextorm-verify-drawn"), "--verify", replay],
                       capture_output=True, text=True, timeout=300)
    check((d.returncode, d.stdout) == (r.returncode, r.stdout),
          "the verifier that draws everything says %d %r, the verifier %d %r" % (d.returncode, d.stdout, r.returncode,
                                                                                r.stdout))


# The ticker's band, the picture's bottom 60 of its 960 rows, against every box of
# the replays' bar and the bar itself; and the viewport.
BAR_BOXES = """(() => {
  const c = document.getElementById('canvas').getBoundingClientRect();
  const band = {left: c.left, right: c.right, top: c.bottom - c.height * 60 / 960, bottom: c.bottom};
  const shown = [document.getElementById('replays'), ...document.querySelectorAll('#replays > *')]
    .filter(e => e.getClientRects().length > 0);
  return shown.map(e => { const r = e.getBoundingClientRect();
    return [e.id || e.className, r.left, r.top, r.right, r.bottom,
            r.left < band.right && r.right > band.left && r.top < band.bottom && r.bottom > band.top,
            r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight]; });
})()"""


def replay_bar(b, url, tmp, best_bytes):
    """After a reload, the best and the last replays stored are both offered, as
    they are stored; at three page sizes the bar, at its fullest, covers no pixel of
    the ticker and lies on the page."""
    b.js("Module.vextorm_put('vextorm-replays', 'replays', 'best', {bytes: new Uint8Array(%s), score: 4344,"
         " name: '20260101-000000-4344.vxr'})" % list(best_bytes), await_promise=True)
    last = bytes_in_page(b, "Module.vextorm_last_replay.bytes")
    b.open(url)
    b.wait_for("!document.getElementById('replay-download').hidden &&"
               " !document.getElementById('replay-download-best').hidden", 20,
               "after a reload the stored replays are not both offered")
    for link, want in (("replay-download", last), ("replay-download-best", best_bytes)):
        got = base64.b64decode(b.js(
            "fetch(document.getElementById('%s').href).then(r => r.arrayBuffer()).then(a => {"
            " const u = new Uint8Array(a); let s = ''; for (let i = 0; i < u.length; i++) s += String.fromCharCode(u[i]);"
            " return btoa(s); })" % link, await_promise=True))
        check(got == want, "#%s offers %d bytes, not the %d stored" % (link, len(got), len(want)))
    check(b.js("document.getElementById('replay-download-best').download") == "20260101-000000-4344.vxr",
          "the best replay's download is not named as stored")
    # The longest note the bar shows: a verdict.
    b.js("Module.vextorm_replay_watched('verified: score 99999999, kills 100 200 300 40, 216000 frames')")
    for width, height in ((1280, 960), (1366, 768), (844, 390)):
        resize(b, width, height)
        boxes = b.js(BAR_BOXES)
        log("the replays' bar at %dx%d: %s" % (width, height, [(n, round(l), round(t), round(r), round(bt))
                                                                 for n, l, t, r, bt, _, _ in boxes]))
        check(len(boxes) == 5, "at %dx%d the bar shows %d of its 5 boxes" % (width, height, len(boxes)))
        for name, left, top, right, bottom, over, inside in boxes:
            check(not over, "at %dx%d %s covers the ticker: %s" % (width, height, name, (left, top, right, bottom)))
            check(inside, "at %dx%d %s lies off the page: %s" % (width, height, name, (left, top, right, bottom)))
    resize(b, 1280, 960)


# Counts every read of a file's bytes the page makes, before its own script runs.
READ_COUNT = """(() => { window.__reads = 0; const read = Blob.prototype.arrayBuffer;
  Blob.prototype.arrayBuffer = function () { window.__reads++; return read.call(this); }; })()"""

# What is stored as the best replay, by a hand or a damaged store: never one of ours.
JUNK_BEST = [
    ("a number", "42"),
    ("a score of Infinity", "({bytes: new Uint8Array([1]), score: Infinity, name: 'x.vxr'})"),
    ("a score of NaN", "({bytes: new Uint8Array([1]), score: NaN, name: 'x.vxr'})"),
    ("a 200 MB array", "new Uint8Array(200 << 20)"),
    ("an object of 100,000 keys", "Object.fromEntries(Array.from({length: 100000}, (_, i) => ['k' + i, i]))"),
]

JUNK_CASE = """(async (junk, score) => {
  if (!await Module.vextorm_put('vextorm-replays', 'replays', 'best', junk)) return 'junk not stored';
  Module.vextorm_replay_kept(new Uint8Array([9, 8, 7]), score, true);
  for (const until = performance.now() + 8000; performance.now() < until;) {
    const best = await Module.vextorm_replays.load('best');
    if (best && best.score === score) return 'kept';
    await new Promise((ok) => setTimeout(ok, 100));
  }
  const best = await Module.vextorm_replays.load('best');
  return 'the best is ' + (best === null ? 'none' : typeof best === 'object' ? 'an object' : String(best));
})(%s, %d)"""


def choose_file(b, path):
    node = b.call("DOM.querySelector", nodeId=b.call("DOM.getDocument")["root"]["nodeId"],
                  selector="#replay-file")["nodeId"]
    b.call("DOM.setFileInputFiles", nodeId=node, files=[path])


def test_replay_files(tmp):
    # A file chosen on the page is read only when its size can be a replay's, and
    # every read that fails is said; what is stored as the best replay and is none
    # is passed over for the next real best.
    huge = os.path.join(tmp, "huge.vxr")
    with open(huge, "wb") as f:
        f.truncate(1 << 30)  # a gigabyte, sparse
    folder = os.path.join(tmp, "folder.vxr")
    os.mkdir(folder)
    with Session(tmp) as (b, url):
        b.call("Page.addScriptToEvaluateOnNewDocument", source=READ_COUNT)
        b.open(url)
        b.wait_for("Module._vextorm_replay_inbox_size && Module._vextorm_replay_inbox_size() > 0", 30,
                   "the game did not start")
        note = "document.getElementById('replay-note').textContent"
        choose_file(b, huge)
        b.wait_for(note + " === 'That file is too large to be a replay.'", 10, "a file of 1 GB is not refused")
        check(b.js("window.__reads") == 0, "a file of 1 GB was read before it was refused")
        # A directory chosen as a file: the browser cannot read it.
        b.js(note + " = ''")
        choose_file(b, folder)
        b.wait_for(note + ".startsWith('That file could not be read')", 10, "a read that failed said nothing: '%s'"
                   % b.js(note))
        log("a folder chosen: %s" % b.js(note))
        for i, (name, junk) in enumerate(JUNK_BEST):
            lines = len(b.console)
            r = b.js(JUNK_CASE % (junk, 5000 + i), await_promise=True)
            said = [t for kind, t in b.console[lines:] if t.startswith("vextorm:")]
            log("%-28s %s; said %s" % (name, r, said))
            check(r == "kept", "%s stored as the best: the next best was not kept (%s)" % (name, r))
            check(any("is not one this page keeps" in t for t in said), "%s: nothing said" % name)
    print("web replay files: a 1 GB file refused unread, a failed read said, %d kinds of junk stored as the best "
          "replaced by the next best" % len(JUNK_BEST))


def stop_button(b):
    r = b.js("(() => { const r = document.getElementById('replay-stop').getBoundingClientRect();"
             " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
    return r[0], r[1]


TESTS = {"page": test_page, "no_webgl": test_no_webgl, "powers": test_powers, "round": test_round,
         "frames": test_frames, "shown": test_shown, "storage": test_storage, "input": test_input,
         "loading": test_loading, "replays": test_replays, "replay_files": test_replay_files}


def main(tests=TESTS, script="web_test.py"):
    """Runs the test the command line names, in a directory of its own kept on failure."""
    if len(sys.argv) != 2 or sys.argv[1] not in tests:
        sys.exit("usage: %s %s" % (script, "|".join(tests)))
    tmp = tempfile.mkdtemp(prefix="vextorm-web.")
    try:
        check(os.path.isdir(GFX), "set VEXTORM_GAME_DIR to the directory holding gfx/ and sfx/")
        status = tests[sys.argv[1]](tmp)
    except Failure as e:
        print("FAIL: %s" % e, file=sys.stderr)
        print("(pictures kept in %s)" % tmp, file=sys.stderr)
        sys.exit(1)
    if os.environ.get("WEB_KEEP"):
        log("kept %s" % tmp)
    else:
        shutil.rmtree(tmp, ignore_errors=True)
    sys.exit(status or 0)


if __name__ == "__main__":
    main()
