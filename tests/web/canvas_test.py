#!/usr/bin/env python3
"""The canvas's drawing buffer in headless Chromium, through the DevTools protocol
(cdp.py): ?canvas=reduced draws the game into 960 x 720, ?canvas=full into its own
1280 x 960, both scaled to the same place on the page; at both a click and a tap
strike under the pointer, and a wheel notch zooms a step. Without a choice the page
keeps the full size on the title however slow, and takes the smaller one once play
shows fewer than 57 frames a second for a few seconds (here made slow by a page
script that holds every animation frame), saying so in a note.

    canvas_test.py

Needs VEXTORM_GAME_DIR (the native game directory) and VEXTORM_BUILD_DIR (the build
directory, whose web/site the web build wrote; bash scripts/web.sh --build).
"""
import time

import web_test
from cdp import check, log
from touch_lib import NO_HOLD, settings_script
from web_test import Session, canvas_rect, game, wait_frames, wait_mode

# The page's size: the canvas fills 1000 x 750 of it at (0, 25), a scale of 0.78125,
# under which the logical points below fall on whole CSS pixels.
PAGE = (1000, 800)
RECT = [0, 25, 1000, 750]
CLICK_AT, TAP_AT = (384, 576), (896, 288)

# The page keeps its size: fullscreen is refused. Every page error is kept.
PAGE_SCRIPT = """(() => { window.__errors = [];
  window.addEventListener('error', e => __errors.push(String(e.message)));
  Element.prototype.requestFullscreen = () => Promise.reject(new DOMException('refused', 'NotAllowedError'));
})()"""

# Every animation frame held 40 ms: about 20 frames a second, however fast the machine.
SLOW_FRAMES = """(() => { (function hold() { const end = performance.now() + 40;
  while (performance.now() < end) {} requestAnimationFrame(hold); })(); })()"""

BUFFER = "(c => [c.width, c.height])(document.getElementById('canvas'))"


def page_point(x, y):
    left, top, w, h = RECT
    return left + x * w / 1280, top + y * h / 960


def strike(b, how, at):
    """A click or a tap at the logical point `at`: the game's pointer lands on it exactly, and one charge goes."""
    b.wait_for("Module.vextorm.b_charge === 6", 60, "the lightning charges did not fill")
    px, py = page_point(*at)
    if how == "click":
        b.move(px, py)
        wait_frames(b, 2)
        b.click(px, py, hold=0.05)
    else:
        b.tap(px, py)
    b.wait_for("Module.vextorm.b_charge === 5", 20, "the %s at %s struck nothing" % (how, at))
    pointer = (game(b, "mouse_x"), game(b, "mouse_y"))
    log("%s at page %s: the game's pointer at %s" % (how, (px, py), pointer))
    check(abs(pointer[0] - at[0]) < 1e-3 and abs(pointer[1] - at[1]) < 1e-3,
          "the %s at the logical %s struck at %s" % (how, at, pointer))


def into_play(b):
    for mode in (1, 2):
        b.click(*page_point(640, 480))
        wait_mode(b, mode)
        wait_frames(b, 10)


def test_canvas(tmp):
    with Session(tmp, canvas=None) as (b, url):
        b.set_size(*PAGE)
        b.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        for source in (PAGE_SCRIPT, settings_script(**NO_HOLD)):
            b.call("Page.addScriptToEvaluateOnNewDocument", source=source)

        for choice, size in (("reduced", [960, 720]), ("full", [1280, 960])):
            b.open(url + "?canvas=" + choice)
            wait_frames(b, 20)
            check(b.js(BUFFER) == size, "?canvas=%s: a drawing buffer of %s" % (choice, b.js(BUFFER)))
            rect = canvas_rect(b)
            check(all(abs(a - e) < 0.5 for a, e in zip(rect, RECT)), "?canvas=%s: the canvas at %s" % (choice, rect))
            into_play(b)
            strike(b, "click", CLICK_AT)
            strike(b, "tap", TAP_AT)
            zoom = game(b, "zoom")
            b.wheel(*page_point(640, 480), -120)
            wait_frames(b, 4)
            check(abs(game(b, "zoom") - zoom - 0.1) < 1e-4, "?canvas=%s: a notch zoomed %.4f to %.4f" % (
                choice, zoom, game(b, "zoom")))
            check(b.js("document.getElementById('canvas-note').hidden"), "?canvas=%s: a note shown" % choice)
            log("?canvas=%s: a %dx%d buffer at %s; click and tap strike under the pointer, a notch zooms" % (
                choice, size[0], size[1], rect))

        # By the rate: slow frames on the title change nothing; in play they do, once.
        b.open(url)
        b.js(SLOW_FRAMES)
        wait_frames(b, 20)
        time.sleep(5)
        rate = (game(b, "frame"), time.monotonic())
        time.sleep(1)
        log("slowed: %.1f frames a second" % ((game(b, "frame") - rate[0]) / (time.monotonic() - rate[1])))
        check(b.js(BUFFER) == [1280, 960], "slow frames on the title changed the buffer to %s" % b.js(BUFFER))
        into_play(b)
        b.wait_for("(c => c.width === 960 && c.height === 720)(document.getElementById('canvas'))", 30,
                   "slow play did not take the smaller canvas")
        note = b.js("(n => n.hidden ? null : n.textContent)(document.getElementById('canvas-note'))")
        check(note is not None and "960 × 720" in note and "?canvas=full" in note, "the note says %r" % note)
        rect = canvas_rect(b)
        check(all(abs(a - e) < 0.5 for a, e in zip(rect, RECT)), "the smaller canvas at %s" % rect)
        strike(b, "click", CLICK_AT)
        check(b.js("Module.vextorm_canvas.size") == "reduced", "the page says %s" % b.js("Module.vextorm_canvas"))
        check(not b.js("window.__errors"), "page errors: %s" % b.js("window.__errors"))
        log("slow play: the smaller canvas, with the note %r" % note)
    print("web canvas: 960 x 720 and 1280 x 960 in the same place, click and tap strike under the pointer at both, "
          "the wheel zooms; slow play takes the smaller one, the title does not")


if __name__ == "__main__":
    web_test.main({"canvas": test_canvas}, "canvas_test.py")
