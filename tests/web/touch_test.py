#!/usr/bin/env python3
"""Touch play in headless Chromium with touch emulation, through the DevTools
protocol (cdp.py): the page's touch layer (web/touch.js) on a phone held sideways,
a phone held upright and a tablet. Short stretches of play, read back from what
the game publishes (Module.vextorm) and from its frames.

    touch_test.py phone|tablet

Needs VEXTORM_GAME_DIR (the native game directory) and VEXTORM_BUILD_DIR (the build
directory, whose web/site the web build wrote; bash scripts/web.sh --build).
"""
import os
import subprocess
import time

import web_test
from cdp import check, log
from touch_lib import (NO_HOLD, PHONE, PORTRAIT, REAL_HOLD_MS, TABLET, TOUCH_TIMES, canvas_rect, difference,
                       enter_play_by_touch, frames_until, long_press, new_white_centroid, page_point, pinch, real_hold,
                       settings_script, spent, spends, state, tap, tap_element, wait_frames, wait_state, watch_charges,
                       zoom_to)
from web_test import AUDIO_WATCH, BUILD, GFX, Session, audio_states, num

ARROW = os.path.join(GFX, "arrow_4x.png")

# The charge-up ring shown and hidden, as the page did it.
RING_WATCH = """(() => { window.__ring = []; addEventListener('DOMContentLoaded', () => {
  const ring = document.getElementById('touch-ring');
  new MutationObserver(() => __ring.push(ring.hidden ? 'hidden' : 'shown'))
    .observe(ring, {attributes: true, attributeFilter: ['hidden']}); }); })()"""

# requestFullscreen noted and never settled: the page stays the size the test makes
# it. A wake lock granted and noted, let go when the page is hidden, as browsers do.
FULLSCREEN_NOTED = """(() => { window.__fullscreen_asked = 0;
  Element.prototype.requestFullscreen = function () { window.__fullscreen_asked++; return new Promise(() => {}); };
  window.__wake_asked = 0;
  Object.defineProperty(navigator, 'wakeLock', {value: {request: () => { __wake_asked++;
    const lock = new EventTarget();
    document.addEventListener('visibilitychange', () => lock.dispatchEvent(new Event('release')), {once: true});
    return Promise.resolve(lock); }}});
})()"""

# The page hidden, then shown again, as when the player switches apps.
HIDE_AND_SHOW = """(() => { for (const state of ['hidden', 'visible']) {
  Object.defineProperty(document, 'visibilityState', {value: state, configurable: true});
  document.dispatchEvent(new Event('visibilitychange')); } })()"""

# Everything the first tap asks for, refused.
ALL_REFUSED = """(() => { const no = () => Promise.reject(new DOMException('refused', 'NotAllowedError'));
  window.__refused = [];
  Element.prototype.requestFullscreen = function () { __refused.push('fullscreen'); return no(); };
  if (screen.orientation) screen.orientation.lock = () => { __refused.push('orientation'); return no(); };
  Object.defineProperty(navigator, 'wakeLock', {value: {request: () => { __refused.push('wake'); return no(); }}});
})()"""

# Every page error, for a test to find none.
ERRORS = """(() => { window.__errors = [];
  window.addEventListener('error', e => __errors.push(String(e.message)));
  window.addEventListener('unhandledrejection', e => __errors.push('unhandled: ' + e.reason));
})()"""


def touch_session(tmp, size, *scripts):
    """A page on a touch screen of size, with scripts run before the page's own."""
    s = Session(tmp)
    b = s.browser
    b.touch_screen(*size)
    for source in (ERRORS,) + scripts:
        b.call("Page.addScriptToEvaluateOnNewDocument", source=source)
    return s


def arrow_mae(frame, x, y):
    """How far the frame at (x, y) is from the drawn cursor: below 0.03 where it is drawn."""
    return min(num("e2e_asset_mae", frame, max(0, round(x) + dx), max(0, round(y) + dy), ARROW, 0, 0, 36, 56, 1)
               for dx in (-1, 0, 1) for dy in (-1, 0, 1))


def scale_during(b, fn):
    """Runs fn while the page's zoom is sampled every animation frame; the largest seen."""
    b.js("window.__scales = []; (function watch() { if (!window.__scales) return;"
         " __scales.push(visualViewport.scale); requestAnimationFrame(watch); })()")
    fn()
    time.sleep(0.3)
    return b.js("(s => { window.__scales = null; return Math.max(...s, visualViewport.scale); })(window.__scales)")


def no_page_errors(b):
    errors = b.js("window.__errors")
    check(not errors, "the page had errors: %s" % errors[:3])


def middle(b):
    left, top, w, h = canvas_rect(b)
    return left + w / 2, top + h / 2


# ---------------------------------------------------------------------- the phone, sideways
def test_phone(tmp):
    with touch_session(tmp, PHONE, AUDIO_WATCH, FULLSCREEN_NOTED, RING_WATCH,
                       settings_script(first_tap_ms=60000, **NO_HOLD)) as (b, url):
        b.open(url)
        watch_charges(b)
        wait_frames(b, 5)
        page_rules(b, tmp)
        first_tap_waits_for_the_resize(b)
        enter_play_by_touch(b)
        cursor_comes_back_with_the_mouse(b, tmp)
        a_drag_pans_by_the_finger(b)
        taps_strike_under_the_finger(b, tmp)
        a_long_press_sends_one_tornado(b, tmp)
        slow_time_button_and_pinches(b)
        touchcancel_lets_go(b)
        held_upright(b)
        no_page_errors(b)
    print("web touch phone: page rules, first tap after the resize, drag, bolts under the finger, tornado, "
          "pinch zoom, slow time, touchcancel; upright, the overlay and 'Play anyway'")


def page_rules(b, tmp):
    looks = b.js("""(() => { const r = {};
      for (const el of [document.documentElement, document.body]) { const s = getComputedStyle(el);
        r[el.tagName] = [s.touchAction, s.overscrollBehaviorX, s.overscrollBehaviorY, s.userSelect]; }
      const e = new Event('gesturestart', {cancelable: true}); document.dispatchEvent(e);
      r.gesture_cancelled = e.defaultPrevented; return r; })()""")
    log("page: %s" % looks)
    for tag in ("HTML", "BODY"):
        check(looks[tag] == ["none", "none", "none", "none"], "%s lets touch scroll, zoom or select: %s" %
              (tag, looks[tag]))
    check(looks["gesture_cancelled"], "gesturestart is not cancelled")

    # A phone shows no arrow at the top-left corner before its first touch.
    m = arrow_mae(b.frame(os.path.join(tmp, "no-touch-yet.png")), 0, 0)
    check(m > 0.05, "the drawn arrow is at the corner before the first touch (MAE %.4f)" % m)

    # A pinch on a black bar zooms neither the page nor, on the title, the game.
    left, top, w, h = canvas_rect(b)
    check(left > 100, "no black bar beside the picture on the phone: canvas at %s" % left)
    largest = scale_during(b, lambda: pinch(b, (left / 2, 200), 40, 300))
    check(largest == 1, "a pinch on the black bar zoomed the page to %.2f" % largest)
    check(b.js("[scrollX, scrollY]") == [0, 0], "the page scrolled")
    check(state(b)["game_mode"] == 0, "a pinch left the title")


def first_tap_waits_for_the_resize(b):
    before = state(b)
    check(before["game_mode"] == 0, "not on the title: %s" % before)
    px, py = page_point(b, 640, 480)
    b.tap(px, py)
    check(b.js("window.__fullscreen_asked") == 1, "the first tap did not ask for fullscreen")
    wait_frames(b, 20)
    check(state(b)["game_mode"] == 0, "the first tap acted before the page was resized")
    # The page goes to its new size: the tap lands where the canvas is now.
    b.touch_screen(800, 390)
    s = wait_state(b, lambda s: s["game_mode"] == 1, "the first tap did not act after the resize")
    left, top, w, h = canvas_rect(b)
    want = ((px - left) * 1280 / w, (py - top) * 960 / h)
    log("first tap at page (%.0f, %.0f): pointer (%.1f, %.1f), on the resized canvas (%.1f, %.1f)" %
        (px, py, s["mouse_x"], s["mouse_y"], want[0], want[1]))
    check(abs(s["mouse_x"] - want[0]) <= 1 and abs(s["mouse_y"] - want[1]) <= 1,
          "the first tap was not placed on the resized page")
    check("running" in audio_states(b), "the sound did not start on the first touchend: %s" % audio_states(b))
    b.touch_screen(*PHONE)
    # The wake lock, asked for with the first tap, is asked for again once the page is back.
    check(b.js("window.__wake_asked") == 1, "the first tap did not ask to keep the screen awake")
    b.js(HIDE_AND_SHOW)
    b.wait_for("window.__wake_asked === 2", 20, "the wake lock was not asked for again when the page came back")


def cursor_comes_back_with_the_mouse(b, tmp):
    s = state(b)
    m = arrow_mae(b.frame(os.path.join(tmp, "touch-cursor.png")), s["mouse_x"], s["mouse_y"])
    check(m > 0.05, "the drawn cursor shows while touch is used (MAE %.4f)" % m)
    px, py = page_point(b, 900, 300)
    b.move(px, py)
    wait_frames(b, 3)
    s = state(b)
    m = arrow_mae(b.frame(os.path.join(tmp, "mouse-cursor.png")), s["mouse_x"], s["mouse_y"])
    check(m < 0.03, "the drawn cursor does not come back on a mouse move (MAE %.4f)" % m)
    # And hides again on the next touch (one on the black bar, which does nothing).
    b.tap(20, 20)
    wait_frames(b, 3)
    m = arrow_mae(b.frame(os.path.join(tmp, "touch-again.png")), s["mouse_x"], s["mouse_y"])
    check(m > 0.05, "the drawn cursor stays after a touch (MAE %.4f)" % m)


def a_drag_pans_by_the_finger(b):
    def drag():
        left, top, w, h = canvas_rect(b)
        per_css = 1280 / w / state(b)["zoom"]
        x0, y0 = page_point(b, 900, 700)
        b.finger_down(0, x0, y0)
        wait_frames(b, 2)
        start = state(b)
        worst = 0
        # Up and to the left, so the view moves down and right, away from the city's
        # corner; past the slop at once, since a finger within it may still tap.
        for i in range(1, 7):
            dx, dy = -12 - 13.3 * i, -7.9 * i
            b.finger_move(0, x0 + dx, y0 + dy)
            wait_frames(b, 2)
            s = state(b)
            want = (start["target_x"] - dx * per_css, start["target_y"] - dy * per_css)
            worst = max(worst, abs(s["target_x"] - want[0]), abs(s["target_y"] - want[1]))
        log("drag of %.0f x %.0f CSS px: the view at most %.2f world px from the finger" % (dx, dy, worst))
        check(worst <= 1, "the view strayed %.2f world pixels from the finger" % worst)
        wait_frames(b, 3)
        b.finger_up(0)
        time.sleep(1)
        a = state(b)
        wait_frames(b, 3)
        c = state(b)
        check((a["target_x"], a["target_y"]) == (c["target_x"], c["target_y"]),
              "the view still moves a second after the drag: %s -> %s" % (a, c))
    spends(b, drag, 0, 0, "a drag")


def bolt_near(b, tmp, name, x, y):
    """Taps (x, y), one strike spent; where the bolt's landing flash came down, whose
    centre lies 24 pixels above the strike point."""
    found = []

    def strike():
        px, py = page_point(b, x, y)
        b.finger_down(0, px, py)
        wait_frames(b, 2)  # the pointer is there, and any thought bubble it shows
        s = state(b)
        check(abs(s["mouse_x"] - x) <= 1 and abs(s["mouse_y"] - y) <= 1,
              "a finger down at (%d, %d) did not move the pointer there: %s" % (x, y, s))
        before = b.frame(os.path.join(tmp, name + "-before.png"))
        b.finger_up(0)
        # Its rows only: the stroke above would pull the centre up.
        box = (x - 100, y - 24 - 16, 200, 32)
        found.append(frames_until(b, os.path.join(tmp, name + "-%d.png"),
                                  lambda f: new_white_centroid(before, f, box), lambda c: c is not None))
    spends(b, strike, 1, 0, "a tap at (%d, %d)" % (x, y))
    check(found[0] is not None, "no bolt came down near (%d, %d)" % (x, y))
    return found[0][0], found[0][1] + 24


def taps_strike_under_the_finger(b, tmp):
    a = bolt_near(b, tmp, "bolt-a", 320, 700)
    bx, by = bolt_near(b, tmp, "bolt-b", 1000, 380)
    log("bolts: A at (%.1f, %.1f) for (320, 700); B at (%.1f, %.1f) for (1000, 380)" % (a + (bx, by)))
    check(abs(bx - 1000) <= 5 and abs(by - 380) <= 5, "the second bolt fell at (%.1f, %.1f), not under the "
          "finger at (1000, 380)" % (bx, by))


def a_long_press_sends_one_tornado(b, tmp):
    frames = []

    def press():
        frames.append(b.frame(os.path.join(tmp, "tornado-before.png")))
        b.js("window.__ring = []")
        long_press(b, 400, 650, hold_ms=800)
        wait_frames(b, 4)
        frames.append(b.frame(os.path.join(tmp, "tornado-after.png")))
    spends(b, press, 0, 1, "a long press", full=("b", "t"))
    check(b.js("window.__ring") == ["shown", "hidden"], "no charge-up ring while the finger was held, gone once "
          "the tornado was sent: %s" % b.js("window.__ring"))
    # The funnel rises from the finger: the column above it changed, far more than one as wide elsewhere.
    near = difference(frames[0], frames[1], (400 - 90, 650 - 280, 180, 300))
    far = difference(frames[0], frames[1], (1000 - 90, 650 - 280, 180, 300))
    log("tornado: column above the finger changed %.4f, one as wide elsewhere %.4f" % (near, far))
    check(near > 3 * far and near > 0.03, "no tornado rose at the finger (%.4f against %.4f)" % (near, far))
    spends(b, lambda: tap(b, 700, 500), 1, 0, "a short tap")


def slow_time_button_and_pinches(b):
    left, top, w, h = canvas_rect(b)
    r = b.js("(s => s.hidden ? null : s.getBoundingClientRect().toJSON())(document.getElementById('touch-slow'))")
    check(r is not None, "no slow-time button in play after touch was used")
    check(r["right"] <= left and r["bottom"] <= PHONE[1], "the slow-time button is not in the black bar: %s" % r)
    bar = b.js("document.getElementById('replays').getBoundingClientRect().toJSON()")
    check(r["bottom"] <= bar["top"] or r["left"] >= bar["right"], "the slow-time button covers the replays' bar: "
          "%s over %s" % (r, bar))
    b.finger_down(9, r["x"] + r["width"] / 2, r["y"] + r["height"] / 2)
    wait_state(b, lambda s: s["slow_time"] == 1, "holding the slow-time button did not slow time", 20)
    # While it is held, another finger strikes, and two more pinch out to the
    # closest zoom; then, let go, back to 1.0. The page's own zoom never moves.
    spends(b, lambda: tap(b, 640, 600, ident=1), 1, 0, "a tap while slow time was held")
    zoomed = []
    scales = [scale_during(b, lambda: zoomed.append(zoom_to(b, middle(b), 2.0)))]
    check(state(b)["slow_time"] == 1, "slow time let go while the button was held")
    b.finger_up(9)
    wait_state(b, lambda s: s["slow_time"] == 0, "letting go of the slow-time button did not end slow time", 20)
    scales.append(scale_during(b, lambda: zoomed.append(zoom_to(b, middle(b), 1.0))))
    log("pinch: zoom %.7f then %.7f; the page's scale at most %s" % (zoomed[0], zoomed[1], max(scales)))
    check(abs(zoomed[0] - 2.0) < 0.001, "pinching out did not reach zoom 2.0: %.4f" % zoomed[0])
    check(abs(zoomed[1] - 1.0) < 0.001, "pinching in did not come back to zoom 1.0: %.4f" % zoomed[1])
    check(max(scales) == 1, "a pinch zoomed the page: %s" % scales)


def touchcancel_lets_go(b):
    r = b.js("document.getElementById('touch-slow').getBoundingClientRect().toJSON()")

    def cancelled():
        b.finger_down(9, r["x"] + r["width"] / 2, r["y"] + r["height"] / 2)
        wait_state(b, lambda s: s["slow_time"] == 1, "the slow-time button did not slow time", 20)
        px, py = page_point(b, 640, 500)
        b.finger_down(1, px, py)
        wait_frames(b, 2)
        b.touch_cancel()
        wait_state(b, lambda t: t["slow_time"] == 0, "a touchcancel left slow time held", 20)
    spends(b, cancelled, 0, 0, "a cancelled touch")
    # Nothing is left down: the next tap strikes.
    spends(b, lambda: tap(b, 640, 500), 1, 0, "the tap after a touchcancel")


def held_upright(b):
    """The phone turned upright: the page asks to turn it back, and plays anyway when asked."""
    turn = "!document.getElementById('touch-turn').hidden"
    b.touch_screen(*PORTRAIT)
    b.wait_for(turn, 20, "no request to turn the device on an upright phone")
    log("upright: %r" % b.js("document.getElementById('touch-turn').innerText"))
    b.touch_screen(*PHONE)
    b.wait_for("!(%s)" % turn, 20, "the request to turn the device stays once it is sideways")
    b.touch_screen(*PORTRAIT)
    b.wait_for(turn, 20, "no request to turn the device when it is upright again")
    spends(b, lambda: tap(b, 640, 480), 0, 0, "a tap on the request to turn the device")
    tap_element(b, "#touch-anyway")
    b.wait_for("!(%s)" % turn, 20, "'Play anyway' did not take the overlay away")
    # The slow-time button sits in the black bar below the picture.
    left, top, w, h = canvas_rect(b)
    r = b.js("document.getElementById('touch-slow').getBoundingClientRect().toJSON()")
    check(r["top"] >= top + h, "the slow-time button is not in the bar below the picture: %s" % r)
    spends(b, lambda: tap(b, 640, 600), 1, 0, "a tap upright")


# ---------------------------------------------------------------------- the tablet
def test_tablet(tmp):
    # Fullscreen, the orientation lock and the wake lock refused. The real thresholds
    # judge the tap and the long press; on the way into play (where a loaded machine's
    # late end would make a tap a long press) any release is a tap.
    with touch_session(tmp, TABLET, ALL_REFUSED, TOUCH_TIMES, settings_script(**NO_HOLD)) as (b, url):
        b.open(url)
        watch_charges(b)
        wait_frames(b, 5)
        check(b.js("getComputedStyle(document.getElementById('touch-slow')).display === 'none'"),
              "the slow-time button shows before touch was used")
        stop_a_replay_by_touch(b, tmp)
        # On the title a long press is a tap too: a loaded machine cannot turn it into anything else.
        tap(b, 640, 480)
        wait_state(b, lambda s: s["game_mode"] == 1, "the first tap did not act with fullscreen refused", 30)
        refused = b.js("window.__refused")
        log("refused: %s" % refused)
        check("fullscreen" in refused and "wake" in refused, "the first tap did not ask for fullscreen and the "
              "wake lock: %s" % refused)
        enter_play_by_touch(b)
        # No black bars at 4:3: the button lies over the picture's corner.
        left, top, w, h = canvas_rect(b)
        r = b.js("document.getElementById('touch-slow').getBoundingClientRect().toJSON()")
        check(r["left"] >= left and r["bottom"] <= top + h and r["left"] < left + w / 4 and r["top"] > top + h / 2,
              "the slow-time button is not over the picture's lower left corner: %s" % r)
        with real_hold(b):
            tap_by_the_real_hold(b, 500, 500)
            spends(b, lambda: long_press(b, 800, 600), 0, 1, "a long press", full=("b", "t"))
        # Whatever a script on the page hands in, the game takes only what it reads:
        # raylib would write a key code as an index into its table of 512.
        u = state(b)
        b.js("Module._vextorm_key(1 << 20, 1); Module._vextorm_key(-7, 1); Module._vextorm_button(9, 1);"
             "Module._vextorm_wheel(40); Module._vextorm_pointer(NaN, Infinity); Module._vextorm_pan(NaN, 1e30)")
        wait_frames(b, 5)
        v = state(b)
        check(b.js("document.body.dataset.state") == "running" and v["zoom"] == u["zoom"] and
              v["mouse_x"] == u["mouse_x"], "the game took input it never reads: %s -> %s" % (u, v))
        check(all(isinstance(v[k], (int, float)) and 0 <= v[k] <= 3840 for k in ("target_x", "target_y")),
              "a pan that is not a number moved the view out of the city: %s" % v)
        no_page_errors(b)
    print("web touch tablet: real thresholds, fullscreen and locks refused, tap and long press")


def stop_a_replay_by_touch(b, tmp):
    """The replays' bar keeps its buttons under a finger: a tap on Stop stops the
    replay, and is no touch of the game's (no fullscreen asked)."""
    made = os.path.join(tmp, "made")
    os.mkdir(made)
    subprocess.run([os.path.join(BUILD, "tests", "soak", "replay_maker"), made, "--stretch", "3600", "--seed", "5"],
                   check=True, capture_output=True, timeout=60)
    (replay,) = [os.path.join(made, n) for n in os.listdir(made)]
    b.js("Module.vextorm_replays.play(new Uint8Array(%s))" % list(open(replay, "rb").read()))
    b.wait_for("Module.vextorm && Module.vextorm.replaying", 20, "the replay did not start")
    b.wait_for("!document.getElementById('replay-stop').hidden", 10, "no Stop while the replay plays")
    tap_element(b, "#replay-stop")
    # A minute of frames: only the tap can have ended it.
    b.wait_for("!Module.vextorm.replaying", 10, "a tap on Stop did not stop the replay")
    check(b.js("Module.vextorm_replay_verdict") == "stopped before its end", "the replay was not stopped: %s" %
          b.js("Module.vextorm_replay_verdict"))
    check(b.js("window.__refused") == [], "a tap on the replays' bar asked for fullscreen: %s" %
          b.js("window.__refused"))
    b.wait_for("Module.vextorm.game_mode === 0", 10, "after Stop the game is not on its title")


def tap_by_the_real_hold(b, x, y, tries=6):
    """With the real thresholds a touch is judged by how long the page held it: a
    quick one strikes once, one held past the hold sends a tornado instead. A loaded
    machine may deliver a tap's end seconds late, which makes it a long press by
    the rules; a touch too near the threshold to judge is made again."""
    hold = REAL_HOLD_MS
    for _ in range(tries):
        wait_state(b, lambda s: s["b_charge"] == 6 and s["t_charge"] == 4, "the charges did not fill", 120)
        before = spent(b)
        held = len(b.js("window.__touch_held"))
        tap(b, x, y)
        b.wait_for("window.__touch_held.length > %d" % held, 60, "the tap's end never reached the page")
        took = b.js("window.__touch_held")[-1]
        wait_frames(b, 4)
        got = tuple(a - c for a, c in zip(spent(b), before))
        log("a tap the page held %.0f ms: %d strikes, %d tornadoes" % ((took,) + got))
        if abs(took - hold) > 30:
            want = (1, 0) if took < hold else (0, 1)
            check(got == want, "a touch held %.0f ms spent %d strikes and %d tornadoes, not %d and %d" %
                  ((took,) + got + want))
            return took
    check(False, "every touch fell within 30 ms of the hold in %d tries" % tries)


TESTS = {"phone": test_phone, "tablet": test_tablet}


if __name__ == "__main__":
    web_test.main(TESTS, "touch_test.py")
