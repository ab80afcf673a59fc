// The touch recogniser of web/touch.js, with its real thresholds and a fake clock:
// each row is a sequence of touches and game frames, and what the game reads.
//
//   node --test tests/web/touch_table.test.js
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const { make_recogniser, THRESHOLDS, KEY_SPACE, KEY_LEFT_SHIFT } = require("../../web/touch.js");

const LEFT = 0;
const RIGHT = 1;
const KEY_A = 65;

// An 844 x 390 phone: the 1280 x 960 picture shown 520 x 390 between bars of 162,
// so one CSS pixel is 1280 / 520 logical pixels.
const RECT = { left: 162, top: 0, width: 520, height: 390 };
const K = 1280 / 520;
const cx = (x) => (x - RECT.left) * K;
const cy = (y) => y * K;

// The game and the page around the recogniser: a clock, timers, the game's frame
// counter and phase, and a log of what was handed to the game, by frame.
function harness(phase) {
  const h = {
    time: 0,
    frame: 100,
    state: Object.assign({ game_mode: 2, game_over: 0, zoom: 1, t_charge: 2 }, phase),
    timers: [],
    log: [],
    rings: [],
  };
  const note = (...what) => h.log.push([h.frame, ...what]);
  h.r = make_recogniser({
    now: () => h.time,
    frame: () => h.frame,
    state: () => h.state,
    rect: () => RECT,
    later: (ms, fn) => {
      const timer = { at: h.time + ms, fn };
      h.timers.push(timer);
      return () => { h.timers = h.timers.filter((t) => t !== timer); };
    },
    ring: (x, y) => h.rings.push(x === null ? "hide" : "show"),
    out: {
      pointer: (x, y) => note("pointer", Math.round(x), Math.round(y)),
      button: (b, down) => note(b === LEFT ? "left" : "right", down ? "down" : "up"),
      key: (code, down) => note("key", code, down ? "down" : "up"),
      wheel: (step) => note("wheel", step),
      pan: (x, y) => note("pan", x, y),
    },
  });
  // Time passes (timers fire); then n game frames end, each 16 ms.
  h.wait = (ms) => {
    const until = h.time + ms;
    for (;;) {
      const due = h.timers.filter((t) => t.at <= until).sort((a, b) => a.at - b.at)[0];
      if (!due) break;
      h.time = due.at;
      h.timers = h.timers.filter((t) => t !== due);
      due.fn();
    }
    h.time = until;
  };
  h.frames = (n) => {
    for (let i = 0; i < n; i++) {
      h.wait(16);
      h.frame++;
      h.r.between_frames();
    }
  };
  return h;
}

// What the game reads, without the frame numbers: the row's expectation.
const reads = (h) => h.log.map((entry) => entry.slice(1));
// The frames at which each was handed over, relative to the first.
const frames_of = (h) => h.log.map((entry) => entry[0] - h.log[0][0]);

const rows = [
  {
    name: "tap: the pointer first, the press a frame later, the release a frame after that",
    play(h) {
      h.r.down(1, 400, 200, "canvas");
      h.wait(120);
      h.r.up(1, 400, 200);
      h.frames(4);
    },
    reads: [["pointer", 586, 492], ["left", "down"], ["left", "up"]],
    check(h) { assert.deepStrictEqual(frames_of(h), [0, 1, 2]); },
  },
  {
    name: "tap within the slop: still a tap, at the point the finger came down",
    play(h) {
      h.r.down(1, 400, 200, "canvas");
      h.r.move(1, 400 + THRESHOLDS.slop_px - 1, 200);
      h.wait(200);
      h.r.up(1, 400 + THRESHOLDS.slop_px - 1, 200);
      h.frames(4);
    },
    reads: [["pointer", 586, 492], ["left", "down"], ["left", "up"]],
  },
  {
    name: "past the slop: a drag, and no press",
    play(h) {
      h.r.down(1, 400, 200, "canvas");
      h.r.move(1, 400, 200 + THRESHOLDS.slop_px + 1);
      h.frames(1);
      h.wait(300);
      h.frames(3);
      h.r.up(1, 400, 211);
      h.frames(3);
    },
    // 11 CSS pixels down is 27.08 logical: the view moves 27 up, the 0.08 carried.
    reads: [["pointer", 586, 492], ["pointer", 586, 519], ["pan", 0, -28], ["pan", 0, 0], ["pan", 0, 0], ["pan", 0, 0], ["pan", 0, 0],
            ["pan", 0, 0]],
  },
  {
    name: "hold: a tornado at the finger once the hold is up, nothing more on release",
    play(h) {
      h.r.down(1, 300, 100, "canvas");
      h.frames(2);
      h.wait(THRESHOLDS.hold_ms);
      h.frames(3);
      h.r.up(1, 300, 100);
      h.frames(3);
    },
    reads: [["pointer", 340, 246], ["right", "down"], ["right", "up"]],
    check(h) { assert.deepStrictEqual(h.rings, ["show", "hide"]); },
  },
  {
    name: "hold then move: nothing more, no pan",
    play(h) {
      h.r.down(1, 300, 100, "canvas");
      h.wait(THRESHOLDS.hold_ms + 10);
      h.frames(2);
      h.r.move(1, 400, 200);
      h.frames(3);
      h.r.up(1, 400, 200);
      h.frames(3);
    },
    reads: [["pointer", 340, 246], ["right", "down"], ["right", "up"]],
  },
  {
    name: "drag: a hand-off every frame of the finger's move in world pixels, plus one; the fraction carried",
    phase: { zoom: 2 },
    play(h) {
      h.r.down(1, 400, 200, "canvas");
      h.r.move(1, 420, 200);   // 20 CSS px right: 49.23 logical, 24.6 world at zoom 2
      h.frames(1);
      h.r.move(1, 421, 199);   // 1 more: 1.23 world, with the 0.6 carried 1.85
      h.frames(1);
      h.frames(1);             // still: 0, the view stops under the finger
      h.wait(300);
      h.r.up(1, 421, 199);
      h.frames(3);
    },
    reads: [["pointer", 586, 492], ["pointer", 635, 492], ["pan", -25, 0], ["pointer", 638, 490], ["pan", -2, 2], ["pan", 0, 0],
            ["pan", 0, 0], ["pan", 0, 0]],
  },
  {
    name: "flick: released while moving, it hands over at most the pan speed and stops handing in",
    play(h) {
      h.r.down(1, 200, 200, "outside");  // on a black bar: it pans, no pointer
      for (const x of [230, 260, 290]) {
        h.r.move(1, x, 200);
        h.frames(1);
      }
      h.r.move(1, 320, 200);
      h.r.up(1, 320, 200);
      h.frames(4);
    },
    // 30 CSS px a frame is 73.85 logical: moves of 73, then 74 with the fraction
    // carried; then the flick, no more than the pan speed.
    reads: [["pan", -74, 0], ["pan", -75, 0], ["pan", -75, 0], ["pan", -75, 0], ["pan", -8, 0]],
  },
  {
    name: "a slow flick hands over its own speed",
    play(h) {
      h.r.down(1, 200, 200, "outside");
      h.r.move(1, 211, 200);
      h.frames(1);
      h.r.move(1, 212, 200);
      h.frames(1);
      h.r.move(1, 214, 201);
      h.r.up(1, 214, 201);
      h.frames(3);
    },
    // The last move, 5 and 2 world pixels, glides on from 5 and 2.
    reads: [["pan", -28, 0], ["pan", -3, 0], ["pan", -6, -3], ["pan", -6, -3]],
  },
  {
    name: "pinch: a wheel step for every 15 % the fingers spread, one a frame; together again steps back",
    play(h) {
      h.r.down(1, 300, 200, "canvas");
      h.r.down(2, 400, 200, "canvas");
      h.r.move(2, 300 + 100 * 1.16 ** 3, 200);  // three steps in, asked in one go
      h.frames(5);
      h.r.move(2, 300 + 100 * 1.16, 200);       // back to one: two steps out
      h.frames(3);
      h.r.up(1, 300, 200);
      h.r.up(2, 416, 200);
      h.frames(3);
    },
    reads: [["pointer", 340, 492], ["wheel", 1], ["wheel", 1], ["wheel", 1], ["wheel", -1], ["wheel", -1]],
    check(h) { assert.deepStrictEqual(frames_of(h), [0, 1, 2, 3, 5, 6]); },
  },
  {
    name: "a spread and back before the steps are handed over: those still waiting cancel out",
    play(h) {
      h.r.down(1, 300, 200, "canvas");
      h.r.down(2, 400, 200, "outside");  // a pinch may reach into a black bar
      h.frames(1);
      h.r.move(2, 300 + 100 * 1.16 ** 2, 200);
      h.r.move(2, 401, 200);
      h.frames(3);
    },
    reads: [["pointer", 340, 492], ["wheel", 1], ["wheel", -1]],
  },
  {
    name: "two fingers landing apart: a pinch, no tap and no tornado from the first",
    play(h) {
      h.r.down(1, 300, 200, "canvas");
      h.wait(200);
      h.r.down(2, 600, 300, "canvas");
      h.wait(THRESHOLDS.hold_ms * 2);
      h.frames(3);
      h.r.up(1, 300, 200);
      h.wait(100);
      h.r.up(2, 600, 300);
      h.frames(3);
    },
    reads: [["pointer", 340, 492]],
  },
  {
    name: "slow-time button: Shift while held; another finger taps; two more pinch",
    play(h) {
      h.r.down(9, 50, 350, "slow");
      h.frames(1);
      h.r.down(1, 400, 200, "canvas");
      h.r.up(1, 400, 200);
      h.frames(4);
      h.r.down(2, 300, 200, "canvas");
      h.r.down(3, 400, 200, "canvas");
      h.r.move(3, 300 + 100 * 1.16, 200);
      h.frames(2);
      h.r.up(2, 300, 200);
      h.r.up(3, 416, 200);
      h.r.up(9, 50, 350);
      h.frames(2);
    },
    reads: [["key", KEY_LEFT_SHIFT, "down"], ["pointer", 586, 492], ["left", "down"], ["left", "up"],
            ["pointer", 340, 492], ["wheel", 1], ["key", KEY_LEFT_SHIFT, "up"]],
  },
  {
    name: "touchcancel: the slow button, a panel key and a drag all let go, and the view stops",
    play(h) {
      h.r.down(9, 50, 350, "slow");
      h.r.down(8, 500, 380, KEY_A);
      h.frames(2);
      h.r.down(1, 400, 200, "canvas");
      h.r.move(1, 450, 200);
      h.frames(1);
      h.r.cancel();
      h.frames(4);
      h.r.up(9, 50, 350);  // a finger already let go does nothing more
      h.frames(2);
    },
    reads: [["key", KEY_LEFT_SHIFT, "down"], ["key", KEY_A, "down"], ["pointer", 586, 492], ["pointer", 709, 492],
            ["pan", -124, 0], ["key", KEY_A, "up"], ["pan", 0, 0], ["key", KEY_LEFT_SHIFT, "up"], ["pan", 0, 0]],
  },
  {
    name: "touchcancel before a key's press was handed over: no press at all",
    play(h) {
      h.r.down(1, 400, 200, "canvas");
      h.r.down(8, 500, 380, KEY_A);
      h.r.cancel();
      h.frames(3);
    },
    reads: [["pointer", 586, 492]],
  },
  {
    name: "letter panel: a key down and up in one moment still stays down for a frame",
    phase: { game_over: 2 },
    play(h) {
      h.r.down(8, 500, 380, KEY_A);
      h.r.up(8, 500, 380);
      h.r.down(1, 400, 200, "canvas");  // the picture itself takes no letters
      h.r.up(1, 400, 200);
      h.frames(3);
    },
    reads: [["key", KEY_A, "down"], ["key", KEY_A, "up"], ["pointer", 586, 492]],
    check(h) { assert.deepStrictEqual(frames_of(h), [0, 1, 2]); },
  },
  {
    name: "summary: a tap is Space, down then up a frame apart",
    phase: { game_over: 1 },
    play(h) {
      h.r.down(1, 400, 200, "canvas");
      h.r.up(1, 400, 200);
      h.frames(3);
    },
    reads: [["pointer", 586, 492], ["key", KEY_SPACE, "down"], ["key", KEY_SPACE, "up"]],
  },
  {
    name: "title: a long press leaves it as a tap does, since the title reads no right button",
    phase: { game_mode: 0 },
    play(h) {
      h.r.down(1, 400, 200, "canvas");
      h.wait(THRESHOLDS.hold_ms + 50);
      h.frames(3);
      h.r.up(1, 400, 200);
    },
    reads: [["pointer", 586, 492], ["left", "down"], ["left", "up"]],
    check(h) { assert.deepStrictEqual(h.rings, []); },
  },
  {
    name: "title: a drag hands in nothing",
    phase: { game_mode: 0 },
    play(h) {
      h.r.down(1, 400, 200, "outside");
      h.r.move(1, 450, 250);
      h.frames(2);
      h.r.up(1, 450, 250);
      h.frames(2);
    },
    reads: [],
  },
  {
    name: "a tap on a black bar does nothing",
    play(h) {
      h.r.down(1, 100, 200, "outside");
      h.r.up(1, 100, 200);
      h.wait(THRESHOLDS.hold_ms);
      h.frames(3);
    },
    reads: [],
  },
];

for (const row of rows) {
  test(row.name, () => {
    const h = harness(row.phase);
    row.play(h);
    assert.deepStrictEqual(reads(h), row.reads);
    if (row.check) row.check(h);
  });
}

test("a drag over many frames keeps the view within a world pixel of the finger", () => {
  for (const zoom of [0.5, 1, 1.3, 2]) {
    const h = harness({ zoom });
    h.r.down(1, 400, 200, "canvas");
    const moved = [0, 0];
    for (let i = 1; i <= 60; i++) {
      const finger = [20 + i * 3.37, -i * 1.91];
      h.r.move(1, 400 + finger[0], 200 + finger[1]);
      h.frames(1);
      // The camera moves by each hand-off less the one friction takes.
      const pan = h.log.filter((e) => e[1] === "pan").pop();
      for (const axis of [0, 1]) {
        const hand = pan[2 + axis];
        moved[axis] += hand === 0 ? 0 : hand - Math.sign(hand);
        const wanted = (-finger[axis] * K) / zoom;
        assert.ok(Math.abs(moved[axis] - wanted) < 1, `zoom ${zoom}, frame ${i}: ${moved} against ${wanted}`);
      }
    }
  }
});
