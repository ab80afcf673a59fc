"""Touch play in headless Chromium, for touch_test.py and the browser's round
(web_test.py round): a phone or tablet, the game's published state
(Module.vextorm), waits counted in game frames, fingers placed on the canvas's
logical pixels, and the measures of what a touch drew.

Only Input.dispatchTouchEvent touches the page here: Browser.sent counts the
commands, so a test can prove it sent no mouse or key event.
"""
import json
import subprocess
import time

from cdp import check, log

# The phones and the tablet the touch tests play on, in CSS pixels.
PHONE = (844, 390)
PORTRAIT = (390, 844)
TABLET = (1024, 768)


# A tap is any release: a loaded machine can deliver a touch's end seconds after
# its start. A long press then asks for its own hold (long_press).
NO_HOLD = dict(hold_ms=600000)
# The page's own hold (web/touch.js), for the touches judged by it.
REAL_HOLD_MS = 450


def real_hold(b):
    """For a with block: the page's real hold on a page whose thresholds were overridden."""
    class Real:
        def __enter__(self):
            self.saved = b.js("(s => { const old = s.hold_ms; s.hold_ms = %d; return old; })"
                              "(window.vextorm_touch_settings)" % REAL_HOLD_MS)

        def __exit__(self, *_):
            b.js("window.vextorm_touch_settings.hold_ms = %d" % self.saved)
    return Real()


def settings_script(**thresholds):
    """A page setting that overrides the recogniser's thresholds, before the page runs."""
    return "window.vextorm_touch_settings = %s;" % json.dumps(thresholds)


# When the page took each touch's start and end, for a test to see how long a tap it
# delivered (the recogniser reads the same clock).
TOUCH_TIMES = """(() => { const start = {}; window.__touch_held = [];
  window.addEventListener('touchstart', e => { for (const t of e.changedTouches) start[t.identifier] = performance.now(); }, true);
  window.addEventListener('touchend', e => { for (const t of e.changedTouches)
    __touch_held.push(performance.now() - start[t.identifier]); }, true); })()"""


# Every charge spent, counted once a game frame from what the game publishes: a
# spend is a count gone down. A recharge in the very frame of a spend would hide
# it, but a count at its maximum is never due one: callers start from full.
CHARGES_WATCH = """(() => { const spent = window.__spent = {b: 0, t: 0}; let last = null;
  const hook = Module.vextorm_between_frames;
  Module.vextorm_between_frames = () => { const v = Module.vextorm;
    if (last) { spent.b += Math.max(0, last.b - v.b_charge); spent.t += Math.max(0, last.t - v.t_charge); }
    last = {b: v.b_charge, t: v.t_charge}; hook(); }; })()"""

B_MAX, T_MAX = 6, 4


def spent(b):
    """Strikes and tornadoes spent since the watch began (watch_charges)."""
    v = b.js("window.__spent ? [__spent.b, __spent.t] : null")
    check(v is not None, "the charges are not watched")
    return tuple(v)


def watch_charges(b):
    b.js(CHARGES_WATCH)


def spends(b, act, strikes, tornadoes, what, full=("b",)):
    """Runs act() from full charges (those named) and checks it spent exactly that many."""
    wait_state(b, lambda s: ("b" not in full or s["b_charge"] == B_MAX) and
               ("t" not in full or s["t_charge"] == T_MAX), "the charges did not fill", 120)
    before = spent(b)
    act()
    wait_frames(b, 4)
    after = spent(b)
    got = (after[0] - before[0], after[1] - before[1])
    check(got == (strikes, tornadoes), "%s spent %d strikes and %d tornadoes, not %d and %d" %
          ((what,) + got + (strikes, tornadoes)))


def state(b):
    """The game's state as it published it at the end of its last frame."""
    return b.js("Module.vextorm ? Object.assign({}, Module.vextorm) : null") or {}


def wait_frames(b, n, timeout=60):
    """Until n more game frames have ended."""
    start = state(b).get("frame", 0)
    deadline = time.monotonic() + timeout
    while state(b).get("frame", 0) < start + n:
        check(time.monotonic() < deadline, "fewer than %d game frames in %d s" % (n, timeout))
        time.sleep(0.02)


def wait_state(b, ok, text, timeout=60):
    """Until ok(state) holds; the state."""
    deadline = time.monotonic() + timeout
    while True:
        s = state(b)
        if s and ok(s):
            return s
        check(time.monotonic() < deadline, "%s within %d s (state %s)" % (text, timeout, s))
        time.sleep(0.05)


def canvas_rect(b):
    return b.js("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                " return [r.left, r.top, r.width, r.height]; })()")


def page_point(b, x, y):
    """The page's point over the canvas's logical pixel (x, y)."""
    left, top, w, h = canvas_rect(b)
    return left + x * w / 1280, top + y * h / 960


def tap(b, x, y, ident=0):
    """A tap on the canvas's logical pixel (x, y): the page spaces what the game
    reads of it a frame apart, however quickly the finger lifts."""
    px, py = page_point(b, x, y)
    b.tap(px, py, ident=ident)


def long_press(b, x, y, hold_ms=None, ident=0, timeout=60):
    """A finger held at the canvas's logical pixel (x, y) until the game has sent its
    tornado (watch_charges counts it), then lifted. hold_ms sets the page's hold for
    this press, on a page whose thresholds were overridden."""
    saved = None
    if hold_ms is not None:
        saved = b.js("(s => { const old = s.hold_ms; s.hold_ms = %d; return old; })(window.vextorm_touch_settings)"
                     % hold_ms)
    sent = spent(b)[1]
    px, py = page_point(b, x, y)
    b.finger_down(ident, px, py)
    try:
        deadline = time.monotonic() + timeout
        while spent(b)[1] == sent:
            check(time.monotonic() < deadline, "a finger held at (%d, %d) sent no tornado in %d s" % (x, y, timeout))
            time.sleep(0.05)
    finally:
        b.finger_up(ident)
        if saved is not None:
            b.js("window.vextorm_touch_settings.hold_ms = %d" % saved)


def tap_element(b, selector, ident=0):
    """A tap on the middle of a page element (the slow-time button, a panel key)."""
    x, y = b.js("(r => [r.left + r.width / 2, r.top + r.height / 2])"
                "(document.querySelector(%s).getBoundingClientRect())" % json.dumps(selector))
    b.tap(x, y, ident=ident)
    wait_frames(b, 2)


def pinch(b, centre, start, end, steps=3, ident=(5, 6)):
    """Two fingers about a page point, their distance going from start to end."""
    cx, cy = centre
    b.finger_down(ident[0], cx - start / 2, cy)
    b.finger_down(ident[1], cx + start / 2, cy)
    for i in range(1, steps + 1):
        d = start + (end - start) * i / steps
        b.fingers_move({ident[0]: (cx - d / 2, cy), ident[1]: (cx + d / 2, cy)})
    b.finger_up(ident[0])
    b.finger_up(ident[1])


def zoom_to(b, centre, wanted):
    """Pinches until the game's zoom is wanted (2.0, 1.0 and such): each pinch
    spreads or closes the fingers by as many 15 % steps as the zoom's 0.1 steps
    needed, and half a step more."""
    for _ in range(6):
        zoom = state(b)["zoom"]
        if abs(zoom - wanted) < 0.001:
            return zoom
        n = round(abs(wanted - zoom) / 0.1)
        far = 50 * 1.15 ** (n + 0.5)
        # Fingers apart zoom in.
        pinch(b, centre, *((50, far) if wanted > zoom else (far, 50)))
        # One step a frame.
        wait_frames(b, n + 4)
    return state(b)["zoom"]


def enter_play_by_touch(b, timeout=90):
    """From the title through the tutorial into play with taps, however slowly the
    game runs; a tap that a loaded machine delivered too late to be one is made again."""
    deadline = time.monotonic() + timeout
    while state(b).get("game_mode") != 2:
        check(time.monotonic() < deadline, "taps did not reach play within %d s (state %s)" % (timeout, state(b)))
        before = state(b).get("game_mode")
        tap(b, 640, 480)
        # The title's fade and the tutorial's take 41 and 25 frames.
        for _ in range(60):
            wait_frames(b, 1)
            if state(b).get("game_mode") != before:
                wait_frames(b, 45)
                break


# ---------------------------------------------------------------------- what a touch drew
def new_white_centroid(before, after, box):
    """The centre of the pixels of box (x, y, w, h) that turned near-white from one
    frame to the next: the landing flash of a bolt. None when there are none."""
    x, y, w, h = box

    def mask(png):
        return ["(", png, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-fuzz", "22%", "-fill", "white",
                "-opaque", "white", "-fill", "black", "+opaque", "white", "-colorspace", "gray", ")"]
    cmd = (["convert"] + mask(after) + mask(before) +
           ["(", "-clone", "0", "-clone", "1", "-compose", "difference", "-composite", ")", "-delete", "1",
            "-compose", "multiply", "-composite", "-depth", "8", "gray:-"])
    data = subprocess.run(cmd, capture_output=True, check=True).stdout
    total = sx = sy = 0
    for i, v in enumerate(data):
        if v > 127:
            total += 1
            sx += i % w
            sy += i // w
    if total < 400:
        return None
    return x + sx / total, y + sy / total, total


def difference(before, after, box):
    """Mean absolute difference of two frames within box (x, y, w, h), 0..1."""
    x, y, w, h = box
    crop = "%dx%d+%d+%d" % (w, h, x, y)
    r = subprocess.run(["compare", "-metric", "MAE", "(", before, "-crop", crop, "+repage", ")",
                        "(", after, "-crop", crop, "+repage", ")", "null:"], capture_output=True, text=True)
    return float(r.stderr.split("(")[1].split(")")[0])


def frames_until(b, path, measure, ok, frames=40):
    """The canvas's frames, one a game frame, until measure(frame) is ok; the last measure."""
    value = None
    for i in range(frames):
        wait_frames(b, 1)
        value = measure(b.frame(path % i))
        if ok(value):
            break
    return value


def log_state(b, what):
    s = state(b)
    log("%s: frame %s, mode %s, over %s, zoom %.4f, target (%.1f, %.1f), charges %s/%s, slow %s, pointer (%.0f, %.0f)"
        % (what, s.get("frame"), s.get("game_mode"), s.get("game_over"), s.get("zoom", 0), s.get("target_x", 0),
           s.get("target_y", 0), s.get("b_charge"), s.get("t_charge"), s.get("slow_time"), s.get("mouse_x", 0),
           s.get("mouse_y", 0)))
    return s
