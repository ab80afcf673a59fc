// Play by touch. The page takes every touch first and turns gestures into what the
// game reads of a mouse and keyboard: a pointer, the two buttons, whole wheel steps,
// keys, and the camera's pan hook for a drag. Neither GLFW nor raylib sees a touch.
//
// The recogniser (make_recogniser) knows nothing of the page: the table of touch
// sequences in tests/web/touch_table.test.js runs it under Node with a fake clock.
// The rest of this file wires it to the page: the listeners, the slow-time button,
// the letter panel, the charge-up ring, the portrait overlay, fullscreen and the
// wake lock.
"use strict";

(function () {
  // The gesture thresholds. A page may override them through the object
  // window.vextorm_touch_settings, before this file runs or while it plays (tests
  // do: DevTools delivers touches late on a loaded machine).
  const THRESHOLDS = {
    hold_ms: 450,       // held this long without moving: a long press; released sooner: a tap
    slop_px: 10,        // CSS pixels a finger may wander and still tap or hold
    pinch_ratio: 1.15,  // the fingers' distance changes this much for one wheel step
    flick_ms: 100,      // a drag released this soon after it last moved glides on
    first_tap_ms: 500,  // the longest the first tap waits for the page to go fullscreen
  };

  const LOGICAL_WIDTH = 1280;
  const LOGICAL_HEIGHT = 960;
  const PAN_SPEED = 8;
  const LEFT = 0;
  const RIGHT = 1;
  const KEY_SPACE = 32;
  const KEY_LEFT_SHIFT = 340;

  // ------------------------------------------------------------ steps a frame apart
  // What the game is handed, in order, each step at least one game frame after the
  // one before: a press is seen only by a frame that drew its pointer first, and a
  // release only by a frame after the one that saw the press. `frame` says which
  // game frame has ended; `out` takes the steps.
  function make_steps(frame, out) {
    const queue = [];
    let applied_at = -Infinity;
    let pointed = null;  // the last pointer handed over or waiting

    function pump() {
      if (queue.length === 0 || frame() <= applied_at) return;
      const step = queue.shift();
      applied_at = frame();
      out[step.kind].apply(null, step.args);
    }
    function push(kind, ...args) {
      queue.push({ kind, args });
      pump();
    }
    return {
      pump,
      button: (button, down) => push("button", button, down),
      key: (code, down) => push("key", code, down),
      // A pointer not yet handed over moves on instead of queueing behind itself.
      pointer(x, y) {
        if (pointed && pointed[0] === x && pointed[1] === y) return;
        pointed = [x, y];
        const last = queue[queue.length - 1];
        if (last && last.kind === "pointer") last.args = [x, y];
        else push("pointer", x, y);
      },
      // A step back cancels a step forward still waiting, and the other way round.
      wheel(step) {
        const last = queue[queue.length - 1];
        if (last && last.kind === "wheel" && last.args[0] === -step) queue.pop();
        else push("wheel", step);
      },
      // Takes back a key's press still waiting; true when there was one.
      unpress(code) {
        const i = queue.findIndex((s) => s.kind === "key" && s.args[0] === code && s.args[1]);
        if (i < 0) return false;
        queue.splice(i, 1);
        return true;
      },
    };
  }

  // ------------------------------------------------------------ the recogniser
  // env: now() in ms; frame() the last game frame ended; state() the game's phase
  //   and camera as published ({game_mode, game_over, zoom, t_charge});
  //   rect() the canvas on the page in CSS pixels ({left, top, width, height});
  //   later(ms, fn) a timer, returning a function that cancels it;
  //   out: pointer(x, y) in canvas pixels, button(b, down), key(code, down),
  //   wheel(step), pan(x, y); ring(x, y) shows the charge-up ring, ring(null) hides it.
  // Touches come in as down(id, x, y, where), move(id, x, y), up(id, x, y) and
  // cancel(), positions in CSS pixels of the page; where is "canvas", "outside" (a
  // black bar), "slow" (the slow-time button), a key code (the letter panel) or
  // "none". between_frames() runs once after every game frame.
  // settings: thresholds to override; the object is read as the game plays.
  function make_recogniser(env, settings) {
    const t = settings || {};
    for (const name in THRESHOLDS) if (!(name in t)) t[name] = THRESHOLDS[name];
    const steps = make_steps(env.frame, env.out);
    const fingers = new Map();
    let slow_fingers = 0;
    let pinch = null;
    let drag = null;
    let ring_shown = false;

    function to_canvas(x, y) {
      const r = env.rect();
      const cx = ((x - r.left) * LOGICAL_WIDTH) / r.width;
      const cy = ((y - r.top) * LOGICAL_HEIGHT) / r.height;
      // Where a mouse can be: GLFW reads the mouse on the canvas only.
      return [Math.min(Math.max(cx, 0), LOGICAL_WIDTH - 1), Math.min(Math.max(cy, 0), LOGICAL_HEIGHT - 1)];
    }
    function point_at(x, y) {
      const [cx, cy] = to_canvas(x, y);
      steps.pointer(cx, cy);
    }
    function in_play(s) {
      return s.game_mode >= 1 && s.game_over === 0;
    }
    function game_fingers() {
      return [...fingers.values()].filter((f) => f.kind === "game");
    }
    function stop_hold(f) {
      if (f.cancel_hold) f.cancel_hold();
      f.cancel_hold = null;
      hide_ring();
    }
    function hide_ring() {
      if (ring_shown) env.ring(null);
      ring_shown = false;
    }

    // A press and its release, for a tap or a long press at the finger's point.
    function press(f, button) {
      const s = env.state();
      if (s.game_over === 1) {
        steps.key(KEY_SPACE, true);
        steps.key(KEY_SPACE, false);
        return;
      }
      if (s.game_over !== 0) return;  // the initials come from the letter panel
      // The title waits for the left button and reads no other.
      if (s.game_mode === 0) button = LEFT;
      point_at(f.x0, f.y0);
      steps.button(button, true);
      steps.button(button, false);
    }

    function hold(f) {
      f.cancel_hold = null;
      hide_ring();
      if (f.state !== "pending") return;
      f.state = "held";
      press(f, RIGHT);
    }

    function start_drag(f) {
      stop_hold(f);
      f.state = "drag";
      // From where the finger came down, so the city stays under it.
      drag = { finger: f, bx: f.x0, by: f.y0, rx: 0, ry: 0, dx: 0, dy: 0, last_move: f.t0, released: null };
    }

    // A drag ends with one more hand-off of what is left, then a flick or a stop.
    function end_drag(flick) {
      if (!drag) return;
      drag.released = env.now();
      if (!flick) drag.last_move = -Infinity;
    }

    function pinch_steps() {
      const [a, b] = pinch.fingers;
      const d = Math.max(1, Math.hypot(a.x - b.x, a.y - b.y));
      const wanted = Math.trunc(Math.log(d / pinch.d0) / Math.log(t.pinch_ratio));
      for (; pinch.steps < wanted; pinch.steps++) steps.wheel(1);
      for (; pinch.steps > wanted; pinch.steps--) steps.wheel(-1);
    }

    function down(id, x, y, where) {
      if (where === "slow") {
        fingers.set(id, { kind: "slow" });
        if (slow_fingers++ === 0) steps.key(KEY_LEFT_SHIFT, true);
        return;
      }
      if (typeof where === "number") {
        fingers.set(id, { kind: "key", code: where });
        steps.key(where, true);
        return;
      }
      if (where !== "canvas" && where !== "outside") {
        fingers.set(id, { kind: "none" });
        return;
      }
      const others = game_fingers();
      const f = { kind: "game", state: "pending", on_canvas: where === "canvas", x0: x, y0: y, x, y, t0: env.now() };
      fingers.set(id, f);
      if (others.length === 0) {
        if (!f.on_canvas) return;
        point_at(x, y);
        f.cancel_hold = env.later(t.hold_ms, () => hold(f));
        const s = env.state();
        if (in_play(s) && s.t_charge >= 1) {
          env.ring(x, y);
          ring_shown = true;
        }
        return;
      }
      // A second finger makes a pinch of the two; any more do nothing.
      const first = others[0];
      if (pinch || others.length > 1) {
        f.state = "spent";
        return;
      }
      stop_hold(first);
      if (first.state === "drag") end_drag(false);
      first.state = "pinch";
      f.state = "pinch";
      pinch = { fingers: [first, f], d0: Math.max(1, Math.hypot(first.x - x, first.y - y)), steps: 0 };
    }

    function move(id, x, y) {
      const f = fingers.get(id);
      if (!f || f.kind !== "game" || (x === f.x && y === f.y)) return;
      f.x = x;
      f.y = y;
      if (f.state === "pending" && Math.hypot(x - f.x0, y - f.y0) > t.slop_px) start_drag(f);
      if (f.state === "drag") {
        drag.last_move = env.now();
        if (f.on_canvas) point_at(x, y);
      } else if (f.state === "pinch") {
        pinch_steps();
      }
    }

    function up(id, x, y) {
      const f = fingers.get(id);
      if (!f) return;
      move(id, x, y);
      fingers.delete(id);
      if (f.kind === "slow") {
        if (--slow_fingers === 0) steps.key(KEY_LEFT_SHIFT, false);
      } else if (f.kind === "key") {
        steps.key(f.code, false);
      } else if (f.kind === "game") {
        if (f.state === "pending") {
          stop_hold(f);
          if (f.on_canvas) press(f, env.now() - f.t0 >= t.hold_ms ? RIGHT : LEFT);
        } else if (f.state === "drag") {
          end_drag(true);
        } else if (f.state === "pinch") {
          for (const other of pinch.fingers) other.state = "spent";
          pinch = null;
        }
      }
    }

    // Every button and key held comes up; nothing held acts.
    function cancel() {
      for (const f of fingers.values()) {
        if (f.kind === "key" && !steps.unpress(f.code)) steps.key(f.code, false);
        if (f.kind === "game") stop_hold(f);
      }
      if (slow_fingers > 0 && !steps.unpress(KEY_LEFT_SHIFT)) steps.key(KEY_LEFT_SHIFT, false);
      slow_fingers = 0;
      end_drag(false);
      pinch = null;
      fingers.clear();
    }

    // The pan's hand-off for the coming frame: the finger's move since the last
    // one, in world pixels, plus one that friction takes off again; whole pixels,
    // the fraction carried on. After the release, a flick of at most the pan speed.
    function pan() {
      if (!drag) return;
      const s = env.state();
      const playing = in_play(s);
      if (drag.flick) {
        const flicks = drag.released - drag.last_move <= t.flick_ms;
        const speed = (d) => (flicks && d !== 0 ? Math.max(-PAN_SPEED, Math.min(PAN_SPEED, d + Math.sign(d))) : 0);
        if (playing) env.out.pan(speed(drag.dx), speed(drag.dy));
        drag = null;
        return;
      }
      const f = drag.finger;
      const world = LOGICAL_WIDTH / env.rect().width / s.zoom;
      const wx = drag.rx - (f.x - drag.bx) * world;
      const wy = drag.ry - (f.y - drag.by) * world;
      drag.bx = f.x;
      drag.by = f.y;
      if (playing) {
        const dx = Math.trunc(wx);
        const dy = Math.trunc(wy);
        drag.rx = wx - dx;
        drag.ry = wy - dy;
        if (dx !== 0 || dy !== 0) {
          drag.dx = dx;
          drag.dy = dy;
        }
        env.out.pan(dx === 0 ? 0 : dx + Math.sign(dx), dy === 0 ? 0 : dy + Math.sign(dy));
      } else {
        drag.rx = drag.ry = 0;
      }
      if (drag.released !== null) drag.flick = true;
    }

    function between_frames() {
      steps.pump();
      pan();
    }

    return { down, move, up, cancel, between_frames, thresholds: t };
  }

  if (typeof module !== "undefined" && module.exports) {
    module.exports = { make_recogniser, THRESHOLDS, KEY_SPACE, KEY_LEFT_SHIFT };
  }
  if (typeof window === "undefined" || typeof document === "undefined") return;

  // ------------------------------------------------------------ the page
  const canvas = document.getElementById("canvas");
  const Module = window.Module;
  if (!canvas || !Module) return;  // no WebGL: no game to play

  const KEY_RIGHT_ARROW = 262;
  const KEY_LEFT_ARROW = 263;

  function el(tag, id, text) {
    const e = document.createElement(tag);
    if (id) e.id = id;
    if (text) e.textContent = text;
    document.body.appendChild(e);
    return e;
  }

  const ring = el("div", "touch-ring");
  ring.hidden = true;
  const slow = el("div", "touch-slow", "SLOW");
  slow.hidden = true;
  const panel = el("div", "touch-keys");
  panel.hidden = true;
  for (const row of ["ABCDEFGHIJKLM", "NOPQRSTUVWXYZ", "0123456789<> "]) {
    const line = document.createElement("div");
    for (const c of row) {
      const key = document.createElement("div");
      key.className = "touch-key";
      key.dataset.key = String(c === "<" ? KEY_LEFT_ARROW : c === ">" ? KEY_RIGHT_ARROW : c.charCodeAt(0));
      key.textContent = c === "<" ? "\u2190" : c === ">" ? "\u2192" : c === " " ? "OK" : c;
      line.appendChild(key);
    }
    panel.appendChild(line);
  }
  const turn = el("div", "touch-turn");
  turn.hidden = true;
  const turn_text = document.createElement("p");
  turn_text.textContent = "Vextorm is played with the screen sideways: turn your device.";
  const anyway = document.createElement("button");
  anyway.id = "touch-anyway";
  anyway.textContent = "Play anyway";
  turn.append(turn_text, anyway);

  const settings = window.vextorm_touch_settings = window.vextorm_touch_settings || {};
  const game = () => Module.vextorm || {};
  function call(name, ...args) {
    // The game's functions exist once its runtime is up; a touch before that is lost.
    if (typeof Module[name] === "function") Module[name](...args);
  }

  const recogniser = make_recogniser({
    now: () => performance.now(),
    frame: () => game().frame || 0,
    state: () => {
      const v = game();
      return { game_mode: v.game_mode || 0, game_over: v.game_over || 0, zoom: v.zoom || 1, t_charge: v.t_charge || 0 };
    },
    rect: () => canvas.getBoundingClientRect(),
    later: (ms, fn) => {
      const id = setTimeout(fn, ms);
      return () => clearTimeout(id);
    },
    ring: (x, y) => {
      if (x === null) {
        ring.hidden = true;
        return;
      }
      ring.style.left = x + "px";
      ring.style.top = y + "px";
      ring.style.animationDuration = recogniser.thresholds.hold_ms + "ms";
      ring.hidden = false;
    },
    out: {
      pointer: (x, y) => call("_vextorm_pointer", x, y),
      button: (b, down) => call("_vextorm_button", b, down ? 1 : 0),
      key: (code, down) => call("_vextorm_key", code, down ? 1 : 0),
      wheel: (step) => call("_vextorm_wheel", step),
      pan: (x, y) => call("_vextorm_pan", x, y),
    },
  }, settings);

  // ---------------------------------------------------------------- where a touch lands
  function where(target) {
    if (!(target instanceof Element)) return "outside";
    if (target.closest("#touch-slow")) return "slow";
    const key = target.closest(".touch-key");
    if (key) return Number(key.dataset.key);
    if (target.closest("#touch-anyway")) return "anyway";
    if (target.closest("#touch-keys, #touch-turn")) return "none";
    if (target === canvas) return "canvas";
    return "outside";
  }

  // ---------------------------------------------------------------- fullscreen, sideways, awake
  let touch_used = false;
  let first_tap = null;  // the first tap's touches, held while the page goes fullscreen
  let wake = null;

  function ask_wake_lock() {
    if (!navigator.wakeLock || document.visibilityState !== "visible" || wake) return;
    navigator.wakeLock.request("screen").then((lock) => {
      wake = lock;
      lock.addEventListener("release", () => { wake = null; });
    }, () => {});
  }
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "visible") {
      if (touch_used) ask_wake_lock();
    } else {
      // Nothing stays held while the page is away.
      recogniser.cancel();
    }
  });
  window.addEventListener("blur", () => recogniser.cancel());

  function go_fullscreen() {
    const root = document.documentElement;
    const request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request || document.fullscreenElement) return null;
    let asked;
    try {
      asked = Promise.resolve(request.call(root, { navigationUI: "hide" }));
    } catch (e) {
      return null;
    }
    return asked.then(() => {
      if (screen.orientation && screen.orientation.lock) return screen.orientation.lock("landscape");
    }).catch(() => {});
  }

  // The first tap goes fullscreen; what it does in the game waits for the page to
  // settle at its new size (or half a second), and is placed on the page as it is then.
  function start_first_tap() {
    const asked = go_fullscreen();
    ask_wake_lock();
    if (!asked) return;
    const held = first_tap = [];
    const release = () => {
      if (first_tap !== held) return;
      first_tap = null;
      window.removeEventListener("resize", release);
      document.removeEventListener("fullscreenchange", release);
      for (const [kind, e] of held) deliver(kind, e);
    };
    window.addEventListener("resize", release);
    document.addEventListener("fullscreenchange", release);
    setTimeout(release, recogniser.thresholds.first_tap_ms);
  }

  // ---------------------------------------------------------------- the listeners
  const where_of = new Map();  // touch id -> where it came down

  function deliver(kind, e) {
    for (const touch of e.changedTouches) {
      const id = touch.identifier;
      if (kind === "touchstart") {
        const at = where(touch.target);
        where_of.set(id, at);
        if (at !== "anyway") recogniser.down(id, touch.clientX, touch.clientY, at);
      } else if (kind === "touchmove") {
        recogniser.move(id, touch.clientX, touch.clientY);
      } else if (kind === "touchend") {
        if (where_of.get(id) === "anyway") dismiss_turn();
        else recogniser.up(id, touch.clientX, touch.clientY);
        where_of.delete(id);
      }
    }
    if (kind === "touchcancel") {
      where_of.clear();
      recogniser.cancel();
    }
  }

  let started = false;
  function on_touch(e) {
    // The page's own message (a stopped game) and the replays' bar keep their buttons.
    if (e.target instanceof Element && e.target.closest("#message, #replays")) return;
    if (e.cancelable) e.preventDefault();
    e.stopPropagation();
    if (!touch_used) {
      touch_used = true;
      document.body.classList.add("touch-used");
      lay_out();
    }
    cursor_wanted = false;
    // The first touchend is the first moment the browser lets a page go fullscreen.
    if (e.type === "touchend" && !started) {
      started = true;
      start_first_tap();
    }
    // Copied, to be read once the page has settled.
    if (first_tap) first_tap.push([e.type, { changedTouches: [...e.changedTouches] }]);
    else deliver(e.type, e);
  }
  for (const type of ["touchstart", "touchmove", "touchend", "touchcancel"]) {
    window.addEventListener(type, on_touch, { capture: true, passive: false });
  }
  // Safari's pinch, and a long press's menu.
  document.addEventListener("gesturestart", (e) => e.preventDefault());
  window.addEventListener("contextmenu", (e) => { if (where_of.size > 0) e.preventDefault(); }, true);

  // ---------------------------------------------------------------- the drawn cursor
  // Hidden while touch is in use, back on the first mouse move. A phone shows no
  // arrow before its first touch either.
  let cursor_wanted = !(window.matchMedia && window.matchMedia("(pointer: coarse)").matches);
  let cursor_told = true;
  window.addEventListener("mousemove", () => { cursor_wanted = true; }, true);

  // ---------------------------------------------------------------- layout
  let turn_dismissed = false;
  function dismiss_turn() {
    turn_dismissed = true;
    lay_out();
  }
  anyway.addEventListener("click", dismiss_turn);

  // The slow-time button goes in a black bar where there is room, else over the
  // picture's lower left corner.
  function lay_out() {
    const vw = document.documentElement.clientWidth;
    const vh = document.documentElement.clientHeight;
    const touch_screen = touch_used || navigator.maxTouchPoints > 0;
    turn.hidden = !(touch_screen && vh > vw && !turn_dismissed);
    const r = canvas.getBoundingClientRect();
    const size = Math.round(Math.max(48, Math.min(80, Math.min(vw, vh) / 5)));
    const margin = 12;
    let left, top;
    if (r.left >= size + 2 * margin) {
      left = (r.left - size) / 2;
      top = vh - size - 2 * margin;
    } else if (vh - r.bottom >= size + 2 * margin) {
      left = margin;
      top = r.bottom + (vh - r.bottom - size) / 2;
    } else {
      left = r.left + margin;
      top = r.bottom - size - margin * 4;
    }
    // Clear of the replays' bar in the page's lower left corner.
    const bar = document.getElementById("replays");
    const shown = bar ? bar.getBoundingClientRect() : null;
    const bar_top = shown && shown.height > 0 ? shown.top : vh;
    top = Math.min(top, bar_top - margin - size);
    slow.style.left = left + "px";
    slow.style.top = top + "px";
    slow.style.width = slow.style.height = size + "px";
    panel.style.setProperty("--key-height", Math.round(Math.max(32, Math.min(56, vh / 8))) + "px");
  }
  // After page.js's own fit, which listens first.
  window.addEventListener("resize", lay_out);
  lay_out();

  // Once after every game frame (src/platform/vid_web.cpp): the steps due, the
  // pan's hand-off, and the controls of the phase.
  let phase = "";
  Module.vextorm_between_frames = () => {
    recogniser.between_frames();
    if (cursor_wanted !== cursor_told) {
      cursor_told = cursor_wanted;
      call("_vextorm_cursor", cursor_wanted ? 1 : 0);
    }
    const v = game();
    const now = (v.game_over === 0 && v.game_mode >= 1 ? "play" : v.game_over === 2 ? "initials" : "other");
    if (now !== phase) {
      phase = now;
      slow.hidden = phase !== "play";
      panel.hidden = phase !== "initials";
    }
  };
})();
