// The page around the game: it fits the 1280 x 960 canvas to the window, shows the
// download, starts the sound on the first gesture, keeps the browser's own handling
// of the game's keys and buttons away, draws into a smaller canvas where the machine
// cannot keep up, and says so plainly when the game cannot run.
"use strict";

(function () {
  const WIDTH = 1280;
  const HEIGHT = 960;
  const body = document.body;
  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");
  const fill = document.getElementById("fill");
  const status = document.getElementById("status");
  const message = document.getElementById("message");
  const note = document.getElementById("canvas-note");
  // The canvas's drawing buffer: the game's own 1280 x 960, or 960 x 720 (below).
  let buffer_width = WIDTH;

  function set_state(state) {
    body.dataset.state = state;
  }

  function say(text, button) {
    message.textContent = "";
    const p = document.createElement("p");
    p.textContent = text;
    message.appendChild(p);
    if (button) {
      const b = document.createElement("button");
      b.textContent = button;
      b.addEventListener("click", () => location.reload());
      message.appendChild(b);
    }
    message.hidden = false;
  }

  // ------------------------------------------------------------ size and place
  // The largest 4:3 size that fits, in device pixels. A whole multiple that loses
  // at most one percent is taken instead, so that size stays crisp.
  function fit() {
    const dpr = window.devicePixelRatio || 1;
    const vw = document.documentElement.clientWidth * dpr;
    const vh = document.documentElement.clientHeight * dpr;
    let scale = Math.min(vw / WIDTH, vh / HEIGHT);
    const whole = Math.floor(scale + 1e-9);
    if (whole >= 1 && whole >= scale * 0.99) scale = whole;
    const w = Math.round(WIDTH * scale);
    const h = Math.round(HEIGHT * scale);
    // On whole device pixels, so a whole multiple maps each canvas pixel to a square.
    // Set on the root, not on the canvas: the game's start sets the canvas's size and
    // clears the canvas's own width and height styles.
    const root = document.documentElement.style;
    root.setProperty("--canvas-left", Math.floor((vw - w) / 2) / dpr + "px");
    root.setProperty("--canvas-top", Math.floor((vh - h) / 2) / dpr + "px");
    root.setProperty("--canvas-width", w / dpr + "px");
    root.setProperty("--canvas-height", h / dpr + "px");
    canvas.classList.toggle("crisp", Number.isInteger(w / buffer_width));
    // What lies beside the picture (replay.js's bar) follows it at once.
    window.dispatchEvent(new Event("vextorm-fitted"));
  }
  window.addEventListener("resize", fit);
  fit();

  // ------------------------------------------------------------ the canvas's drawing buffer
  // With software WebGL on a small machine the rate is the pixels written a frame,
  // not the game's own work. So where the frames shown in play stay under 57 a
  // second for a few seconds, the game is drawn into a 960 x 720 buffer instead,
  // scaled to the same place on the page: once, and a note says so. Shown frames
  // are the frames drawn, each waiting for its animation frame. ?canvas=full keeps
  // the full size, ?canvas=reduced takes the smaller one from the start; without
  // either, a page setting (window.vextorm_canvas, set before this script) may choose.
  const REDUCED = [960, 720];
  const SLOW_RATE = 57;      // frames a second
  const SLOW_SECONDS = 3;    // whole seconds in a row under it
  const NOTE_MS = 10000;
  const asked = new URLSearchParams(location.search).get("canvas") || window.vextorm_canvas || null;
  const canvas_state = { size: "full", asked: asked === "full" || asked === "reduced" ? asked : "by the rate" };

  function reduce_canvas() {
    if (!Module._vextorm_canvas_size || !Module._vextorm_canvas_size(REDUCED[0], REDUCED[1])) return false;
    buffer_width = REDUCED[0];
    canvas_state.size = "reduced";
    fit();
    return true;
  }

  function show_note() {
    note.textContent = "Drawn at 960 × 720 to keep up 60 frames a second here " +
                       "(add ?canvas=full to the address for the full size).";
    note.hidden = false;
    setTimeout(() => { note.hidden = true; }, NOTE_MS);
  }

  // Once a second while the game runs: the frames it drew since, in play only (the
  // title and the tutorial draw less), in a visible tab, counted afresh after any pause.
  let watch = null;
  function watch_rate() {
    const v = Module.vextorm;
    if (!v) return;  // no frame drawn yet
    if (asked === "reduced") {
      if (reduce_canvas()) clearInterval(watch);
      return;
    }
    const now = performance.now();
    const playing = v.game_mode === 2 && v.game_over === 0 && !document.hidden;
    if (!playing || !watch_rate.last) {
      watch_rate.slow = 0;
      watch_rate.last = playing ? { frame: v.frame, time: now } : null;
      return;
    }
    const rate = ((v.frame - watch_rate.last.frame) * 1000) / (now - watch_rate.last.time);
    watch_rate.last = { frame: v.frame, time: now };
    watch_rate.slow = rate < SLOW_RATE ? watch_rate.slow + 1 : 0;
    canvas_state.rate = rate;
    if (watch_rate.slow >= SLOW_SECONDS) {
      clearInterval(watch);
      if (reduce_canvas()) show_note();
    }
  }
  function start_watch() {
    if (asked !== "full") watch = setInterval(watch_rate, asked === "reduced" ? 50 : 1000);
  }

  // ------------------------------------------------------------ the browser's own handling
  // No context menu (the right button sends a tornado), no scrolling by the wheel
  // (it zooms) or by the keys that pan and move on.
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  canvas.addEventListener("wheel", (e) => e.preventDefault(), { passive: false });
  const game_keys = new Set([" ", "ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown"]);
  window.addEventListener("keydown", (e) => {
    if (game_keys.has(e.key) && !(e.target instanceof HTMLButtonElement)) e.preventDefault();
  });

  // ------------------------------------------------------------ sound
  // A page may start sound only after a gesture, and the game's sound library
  // creates its AudioContext before one and never asks again: every context made
  // here is resumed on each click or key press until it runs.
  const audio = [];
  const NativeAudioContext = window.AudioContext || window.webkitAudioContext;
  if (NativeAudioContext) {
    class TrackedAudioContext extends NativeAudioContext {
      constructor(...args) {
        super(...args);
        audio.push(this);
      }
    }
    window.AudioContext = TrackedAudioContext;
    window.webkitAudioContext = TrackedAudioContext;
  }
  function resume_audio() {
    for (const context of audio) {
      if (context.state === "suspended") context.resume().catch(() => {});
    }
  }
  for (const type of ["pointerdown", "keydown", "touchend"]) {
    window.addEventListener(type, resume_audio, true);
  }

  // ------------------------------------------------------------ starting the game
  function webgl_available() {
    try {
      const probe = document.createElement("canvas");
      const gl = probe.getContext("webgl");
      if (!gl) return false;
      const lose = gl.getExtension("WEBGL_lose_context");
      if (lose) lose.loseContext();
      return true;
    } catch (e) {
      return false;
    }
  }

  function progress(fraction) {
    const percent = Math.max(0, Math.min(100, Math.round(fraction * 100)));
    fill.style.width = percent + "%";
    loading.setAttribute("aria-valuenow", String(percent));
  }

  function stopped(text) {
    set_state("stopped");
    say(text, "Play again");
  }

  // A page opened from disk cannot fetch the game's files: the browser refuses them.
  const SERVE = "Serve this directory with a web server and open the address it gives, for " +
                "instance with bash scripts/web.sh, which builds the game and serves it.";
  if (location.protocol === "file:") {
    set_state("no-server");
    say("Vextorm cannot start from a file opened on disk: a browser loads the game's own " +
        "files only from a web server. " + SERVE);
    return;
  }

  if (!webgl_available()) {
    set_state("no-webgl");
    say("Vextorm needs WebGL, which this browser has turned off or does not offer. " +
        "Turn on hardware acceleration or WebGL in the browser's settings, or try another browser.");
    return;
  }

  // Any failure while the files load (a refused or missing file, a network error) is
  // said on the page, not only in the console.
  function load_failed(what) {
    if (body.dataset.state !== "loading") return;
    stopped("Vextorm could not be loaded: " + what + ". " + SERVE);
  }
  window.addEventListener("error", (e) => load_failed(e.message || "an error"));
  window.addEventListener("unhandledrejection", (e) => load_failed(String(e.reason)));

  // The label gives the whole download as the server sends it (compressed or not),
  // from the sizes it answers for the game's files; without them, no size.
  const GAME_FILES = ["vextorm.js", "vextorm.wasm", "vextorm.data"];
  Promise.all(GAME_FILES.map((name) => fetch(name, {method: "HEAD", cache: "no-store"}).then((r) => {
    if (!r.ok) throw new Error(name + " is not there (" + r.status + " " + r.statusText + ")");
    return Number(r.headers.get("Content-Length"));
  }, () => {
    throw new Error(name + " could not be fetched");
  }))).then((sizes) => {
    if (sizes.every((n) => n > 0)) {
      status.textContent = "Loading… " + Math.round(sizes.reduce((a, b) => a + b) / 1024) + " KB";
    }
  }, (e) => load_failed(e.message));

  // A score board to play every round on: ?board=URL, or the board serving this
  // page at /play/. Beside the canvas: in a round, its line on the summary (on the
  // board, or local and why, and the last answer), and below it what the board
  // last said, each round's answer among it.
  const board = new URLSearchParams(location.search).get("board") ||
    (location.pathname.startsWith("/play/") ? location.origin : null);
  let board_answer = null;
  if (board) {
    const round = document.createElement("p");
    round.id = "board-round";
    round.setAttribute("role", "status");
    round.hidden = true;
    board_answer = document.createElement("p");
    board_answer.id = "board-answer";
    board_answer.setAttribute("role", "status");
    board_answer.textContent = "Playing on the board at " + board;
    document.body.append(round, board_answer);
    setInterval(() => {
      const v = window.Module && Module.vextorm;
      const line = v && v.game_mode === 2 && v.board_line ? v.board_line : "";
      if (round.textContent !== line) round.textContent = line;
      round.hidden = !line;
    }, 250);
  }

  window.Module = {
    canvas: canvas,
    arguments: board ? ["--board", board] : [],
    // Standard output carries one line per scoring hit; the log goes to the console's warnings.
    print: (text) => console.log(text),
    printErr: (text) => {
      console.warn(text);
      if (board_answer && text.startsWith("vextorm: board: ")) board_answer.textContent = text.slice(16);
    },
    // The bar follows the data's download, three quarters of the whole.
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m && Number(m[2]) > 0) progress(Number(m[1]) / Number(m[2]));
    },
    onRuntimeInitialized: () => {
      progress(1);
      set_state("running");
      canvas.focus();
      start_watch();
    },
    vextorm_canvas: canvas_state,
    onExit: (code) => stopped("Vextorm has stopped (status " + code + ")."),
    onAbort: (what) => stopped("Vextorm has stopped: " + what),
  };

  const script = document.createElement("script");
  script.src = "vextorm.js";
  script.async = true;
  script.addEventListener("error", () => stopped("Vextorm could not be loaded."));
  document.body.appendChild(script);
})();
