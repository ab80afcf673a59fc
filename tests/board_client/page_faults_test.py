#!/usr/bin/env python3
"""The board client's fault table in the browser, in real headless Chromium: the
page's fetch made to fail, to stall (never settle, even when aborted), to answer
rubbish or an answer that never ends; a ticket that comes after the round's reset;
and, through the page's outbox in its storage, a replay the board refuses, one it
hangs up on (it waits, and goes at the next load), one whose ticket has closed, and
more than the outbox holds. Short runs: each row loads the page, goes into play and
watches a few seconds of frames (the first round's reset, with its wait of at most
500 ms for the first ticket, comes before the title's first frame). In every row the game plays on, a round without a
ticket is a local one and says so (the summary's line, which the page shows beside
the canvas, and the line of what the board last said), and the longest frame is as
long as without a board. The first row plays on a board that answers well: its
ticket's seed is the round's, and its first mark is that frame's checkpoint.

    page_faults_test.py BUILD_DIR [ROW...]    (every row when none is named)
"""
import base64
import json
import os
import shutil
import struct
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "web"))
import cdp  # noqa: E402
from cdp import check, log  # noqa: E402
from faults_test import Board, Replay  # noqa: E402

WINDOW = 7.0   # seconds of play watched: past the 5 s deadline of the ticket asked at start-up
LOCAL = "BOARD: NO TICKET, LOCAL ROUND"
ON_BOARD = "BOARD: SENT WHEN YOU GO ON"
HOUR_MS = 3600 * 1000

# Before the page: the time each game frame is published (Module.vextorm.frame),
# and the index of the first published in play.
FRAME_TIMES = """(() => {
  const times = window.__frame_times = [];
  window.__play_from = null;
  const state = {};
  let frame = 0, mode = 0;
  Object.defineProperty(state, 'frame', {enumerable: true, get() { return frame; },
    set(n) { frame = n; times.push(performance.now()); }});
  Object.defineProperty(state, 'game_mode', {enumerable: true, get() { return mode; },
    set(m) { if (m === 2 && mode !== 2) window.__play_from = times.length - 1; mode = m; }});
  Object.defineProperty(window, 'Module', {configurable: true, set(m) {
    Object.defineProperty(window, 'Module', {value: m, writable: true, configurable: true});
    m.vextorm = state;
  }});
})()"""

# Before the page: its fetch of the board (/v1/...) made to misbehave, one way a row.
FETCH = """(() => {
  const how = %s;
  const real = window.fetch.bind(window);
  window.__late = null;
  window.fetch = (url, init) => {
    const u = String(url);
    if (u.indexOf('/v1/') < 0) return real(url, init);
    if (how === 'fails') return Promise.reject(new TypeError('Failed to fetch'));
    if (how === 'stalls') return new Promise(() => {});
    if (how === 'rubbish') return Promise.resolve(new Response('{"ticket": "0123", "seed": }}rubbish', {status: 201}));
    if (how === 'endless') return Promise.resolve(new Response(new ReadableStream({
      pull(c) { c.enqueue(new TextEncoder().encode('{"ticket": "' + 'a'.repeat(1000))); }}), {status: 201}));
    // The first ticket held until the test lets it go, after the round's reset.
    if (how === 'late' && u.endsWith('/v1/tickets') && !window.__late)
      return new Promise((ok) => { window.__late = () => ok(real(url, init)); });
    return real(url, init);
  };
})()"""

# The page's outbox as stored, written before a page of its origin plays: entries of
# {ticket, base64 bytes, age in ms}, or anything else as it is.
SEED = """(async (entries) => {
  const db = await new Promise((ok, no) => { const r = indexedDB.open('vextorm-replays', 1);
    r.onupgradeneeded = () => { if (!r.result.objectStoreNames.contains('replays')) r.result.createObjectStore('replays'); };
    r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); });
  const value = entries.map((e) => e && e.b64 !== undefined
    ? {ticket: e.ticket, bytes: Uint8Array.from(atob(e.b64), (c) => c.charCodeAt(0)), at: Date.now() - e.age} : e);
  await new Promise((ok, no) => { const t = db.transaction('replays', 'readwrite');
    t.objectStore('replays').put(value, 'outbox'); t.oncomplete = ok; t.onerror = () => no(t.error); });
  db.close();
  return true;
})(%s)"""

# The outbox's tickets in the page's memory and, once its stores are done, in its storage.
OUTBOX = """(async () => {
  await Module.vextorm_outbox.stored();
  const got = await Module.vextorm_get('vextorm-replays', 'replays', 'outbox');
  return {memory: Module.vextorm_outbox.waiting().map((e) => e.ticket),
          stored: got.ok && Array.isArray(got.value) ? got.value.map((e) => e && e.ticket) : got};
})()"""

LAST_REPLAY = """(() => { const u = Module.vextorm_last_replay.bytes; let s = '';
  for (let i = 0; i < u.length; i++) s += String.fromCharCode(u[i]); return btoa(s); })()"""


class Page:
    def __init__(self, browser):
        self.b = browser
        self.stub = None

    def open(self, url, fetch=None):
        if self.stub is not None:
            self.b.call("Page.removeScriptToEvaluateOnNewDocument", identifier=self.stub)
            self.stub = None
        if fetch:
            self.stub = self.b.call("Page.addScriptToEvaluateOnNewDocument", source=FETCH % json.dumps(fetch))["identifier"]
        self.seen = len(self.b.console)
        self.b.open(url, timeout=120)

    def said(self):
        return [t[len("vextorm: board: "):] for _, t in self.b.console[self.seen:] if t.startswith("vextorm: board: ")]

    def wait_said(self, text, timeout=30):
        end = time.monotonic() + timeout
        while not any(text in t for t in self.said()):
            check(time.monotonic() < end, "the page never said %r; it said %s" % (text, self.said()))
            time.sleep(0.2)

    def js(self, expression, await_promise=False):
        return self.b.js(expression, await_promise=await_promise)

    def mode(self):
        return self.js("Module.vextorm && Module.vextorm.frame > 0 ? Module.vextorm.game_mode : -1")

    def enter_play(self):
        """From the title (and the tutorial, when shown) into play; the index of the
        first frame published in play."""
        self.b.wait_for("Module.vextorm && Module.vextorm.frame > 30", 60, "the game's first frames")
        end = time.monotonic() + 60
        while self.mode() != 2:
            check(time.monotonic() < end, "the game did not go into play")
            before = self.mode()
            self.b.click(640, 480)
            t = time.monotonic() + 5
            while self.mode() == before and time.monotonic() < t:
                time.sleep(0.05)
            time.sleep(0.3)
        return self.js("__play_from")

    def frames(self, start):
        """The longest and the mean gap between frames published from the tenth in
        play on, in ms, and their count."""
        t = self.js("__frame_times.slice(%d)" % (start + 10))
        play = [b - a for a, b in zip(t, t[1:])]
        check(len(play) > 20, "only %d frames in %.0f s of play" % (len(play), WINDOW))
        return {"longest": max(play), "mean": sum(play) / len(play), "count": len(play)}

    def watch(self, start):
        time.sleep(WINDOW)
        check(self.js("document.body.dataset.state") == "running", "the game stopped")
        return self.frames(start)

    def round_line(self):
        """The summary's board line and the page's two lines beside the canvas."""
        return (self.js("Module.vextorm.board_line || ''"),
                self.js("document.getElementById('board-round').hidden ? '' : "
                        "document.getElementById('board-round').textContent"),
                self.js("document.getElementById('board-answer').textContent"))


def frames_as_without(name, f, base):
    # A frame that waited on the board would take the deadline's 5 s, or never end;
    # the allowance is the noise of a loaded machine's software WebGL.
    allowed = max(3 * base["longest"], base["longest"] + 500)
    check(f["longest"] <= allowed, "%s: the longest frame took %.0f ms, %.0f without a board" %
          (name, f["longest"], base["longest"]))
    check(f["mean"] <= 2 * base["mean"] + 20, "%s: the mean frame took %.1f ms, %.1f without a board" %
          (name, f["mean"], base["mean"]))
    log("%-16s longest %4.0f ms, mean %5.1f ms, %d frames" % (name, f["longest"], f["mean"], f["count"]))


def local_round(page, name, why):
    """The round is a local one, and both the summary's line and the page say so."""
    line, beside, said = page.round_line()
    check(line == LOCAL and beside == LOCAL, "%s: the round's line %r, beside the canvas %r" % (name, line, beside))
    check(any(why in t for t in page.said()), "%s: never said %r: %s" % (name, why, page.said()))
    check(said.startswith(why) or "this round is a local one" in said or said.startswith("no ticket"),
          "%s: beside the canvas: %r" % (name, said))


def seed(page, origin, entries):
    page.b.call("Page.navigate", url=origin + "/v1/none")
    page.b.wait_for("document.readyState === 'complete'", 30, "the origin's page")
    page.js(SEED % json.dumps(entries), await_promise=True)


def entry(ticket, data, age_ms=0):
    return {"ticket": ticket, "b64": base64.b64encode(data).decode(), "age": age_ms}


def outbox(page):
    return page.js(OUTBOX, await_promise=True)


# ---------------------------------------------------------------- the rows

def row_good(page, home, base):
    """The page at the board's /play/: on the board, its first mark the round's own."""
    page.open(home.url + "/play/")
    start = page.enter_play()
    f = page.watch(start)
    frames_as_without("good", f, base)
    line, beside, _ = page.round_line()
    check(line.startswith(ON_BOARD) and beside == line, "good: the round's line %r, beside %r" % (line, beside))
    page.b.wait_for("Module.vextorm.frame >= %d" % (page.js("Module.vextorm.frame") + 1), 10, "frames")
    end = time.monotonic() + 120
    while not home.of("POST", "/marks"):
        check(time.monotonic() < end, "good: no mark within 120 s of play")
        time.sleep(0.5)
    page.js("Module.vextorm_replays.cut()")
    page.b.wait_for("Module.vextorm_last_replay && Module.vextorm_last_replay.bytes.length > 0", 30,
                    "the stretch so far")
    stretch = base64.b64decode(page.js(LAST_REPLAY))
    r = Replay(stretch)
    tickets = [t for t, s in home.tickets.items() if s == r.seed]
    check(tickets, "good: the round's seed %d is no ticket's (%s)" % (r.seed, home.tickets))
    mark = json.loads(home.of("POST", "/marks")[0][3])
    path = home.of("POST", "/marks")[0][1]
    check(path == "/v1/tickets/%s/marks" % tickets[0] and mark["frame"] == 600 and
          mark["checkpoint"] == r.mark(600), "good: the first mark %s on %s is not the round's" % (mark, path))
    log("good: ticket %s..., seed %d, the mark at frame 600 is the round's checkpoint" % (tickets[0][:8], r.seed))
    return stretch


def stub_row(how, why):
    def row(page, home, base, _stretch):
        page.open(home.url + "/play/", fetch=how)
        start = page.enter_play()
        f = page.watch(start)
        local_round(page, how, why)
        frames_as_without(how, f, base)
    return row


def row_late(page, home, base, _stretch):
    page.open(home.url + "/play/", fetch="late")
    page.b.wait_for("!!window.__late", 30, "the first ticket asked")
    start = page.enter_play()
    page.b.wait_for("Module.vextorm.board_line", 10, "the round's line")
    asked = len(home.tickets)
    page.js("window.__late()")
    f = page.watch(start)
    check(len(home.tickets) > asked, "late: the held ticket never reached the board")
    local_round(page, "late", "no ticket had come by the round's reset; this round is a local one")
    frames_as_without("late", f, base)
    # Come late, it waits for the next round: none of this round's marks or its seed.
    page.js("Module.vextorm_replays.cut()")
    page.b.wait_for("Module.vextorm_last_replay && Module.vextorm_last_replay.bytes.length > 0", 30, "the stretch")
    r = Replay(base64.b64decode(page.js(LAST_REPLAY)))
    check(r.seed not in home.tickets.values(), "late: the round played a ticket that came after its reset")


def row_refused(page, home, base, stretch):
    b = Board(submission="refused")
    ticket = "0" * 31 + "1"
    seed(page, home.url, [entry(ticket, stretch)])
    page.open(home.url + "/play/?board=" + b.url)
    page.wait_said("an outbox replay was refused (seed)")
    got = b.of("PUT", "/replay")
    check(len(got) == 1 and got[0][1] == "/v1/tickets/%s/replay" % ticket and got[0][3] == stretch,
          "refused: the board got %s" % [g[1] for g in got])
    o = outbox(page)
    check(o == {"memory": [], "stored": []}, "refused: the outbox still holds %s" % o)
    start = page.enter_play()
    frames_as_without("refused", page.watch(start), base)


def row_down_at_upload(page, home, base, stretch):
    """Three replays waiting where two are kept: the oldest is let go; the next is
    hung up on and waits; the next load, on a board that takes it, sends it."""
    down = Board(replay="hang_up")
    t = ["%032x" % (0xa0 + i) for i in range(3)]
    seed(page, home.url, [entry(t[0], stretch, 3000), entry(t[1], stretch, 2000), entry(t[2], stretch, 1000)])
    page.open(home.url + "/play/?board=" + down.url)
    page.wait_said("an outbox replay was not sent (no connection); it waits in the outbox")
    # (The browser itself may try a request hung up on once more.)
    check({g[1] for g in down.of("PUT", "/replay")} == {"/v1/tickets/%s/replay" % t[1]},
          "down: the board was sent %s" % [g[1] for g in down.of("PUT", "/replay")])
    o = outbox(page)
    check(o == {"memory": t[1:], "stored": t[1:]}, "down: the outbox holds %s" % o)
    start = page.enter_play()
    frames_as_without("down_at_upload", page.watch(start), base)

    up = Board()
    page.open(home.url + "/play/?board=" + up.url)
    page.wait_said("a replay from the outbox is verified, score %d: #3 of 7" % Replay(stretch).score)
    got = up.of("PUT", "/replay")
    check([g[1] for g in got] == ["/v1/tickets/%s/replay" % t[1]] and got[0][3] == stretch,
          "next load: the board was sent %s" % [g[1] for g in got])
    check(got[0][2].get("Authorization") in [e[2].get("Authorization") for e in home.log],
          "next load: sent with another token")
    o = outbox(page)
    check(o == {"memory": t[2:], "stored": t[2:]}, "next load: the outbox holds %s" % o)
    said = page.round_line()[2]
    check(said.startswith("a replay from the outbox is verified"), "next load: beside the canvas %r" % said)
    log("down at the upload: kept, then sent and verified at the next load: %s" % said)


def row_closed(page, home, base, stretch):
    """An outbox entry whose ticket has closed, beside one that is no entry."""
    b = Board()
    seed(page, home.url, ["rubbish", {"ticket": "x"}, entry("%032x" % 0xc1, stretch, 3 * HOUR_MS)])
    page.open(home.url + "/play/?board=" + b.url)
    page.wait_said("1 replay waited in the outbox until its ticket closed; it stays a local replay")
    o = outbox(page)
    check(o == {"memory": [], "stored": []}, "closed: the outbox still holds %s" % o)
    check(not b.of("PUT", "/replay"), "closed: a replay of a closed ticket was sent")
    start = page.enter_play()
    frames_as_without("closed", page.watch(start), base)


ROWS = [
    ("fails", stub_row("fails", "no ticket (no connection)")),
    ("stalls", stub_row("stalls", "no ticket (deadline)")),
    ("rubbish", stub_row("rubbish", "no ticket (an answer that is no ticket)")),
    ("endless", stub_row("endless", "no ticket (too long an answer)")),
    ("late", row_late),
    ("refused", row_refused),
    ("down_at_upload", row_down_at_upload),
    ("closed", row_closed),
]


def main():
    build = sys.argv[1]
    site = os.path.join(build, "web", "site")
    check(os.path.isfile(os.path.join(site, "index.html")), "no web build in %s: run bash scripts/web.sh --build" % site)
    tmp = tempfile.mkdtemp(prefix="vxpf-")
    browser = server = None
    try:
        browser = cdp.Browser(os.path.join(tmp, "profile"))
        browser.call("Page.addScriptToEvaluateOnNewDocument", source=FRAME_TIMES)
        page = Page(browser)
        server = cdp.Server(site)
        page.open(server.url)
        base = page.watch(page.enter_play())
        log("without a board: longest %.0f ms, mean %.1f ms, %d frames" % (base["longest"], base["mean"], base["count"]))
        home = Board(site=site)
        stretch = row_good(page, home, base)
        for name, row in ROWS:
            if len(sys.argv) < 3 or name in sys.argv[2:]:
                row(page, home, base, stretch)
    except BaseException:
        if browser:
            print("\n".join("%s: %s" % c for c in browser.console[-30:]), file=sys.stderr)
        raise
    finally:
        if browser:
            browser.close()
        if server:
            server.close()
        shutil.rmtree(tmp, ignore_errors=True)
    print("board_client.page_faults: ok")


main()
