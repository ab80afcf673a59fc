// The page around the game: it fits the 1280 x 960 canvas to the window, shows the
// download, starts the sound on the first gesture, keeps the browser's own handling
// of the game's keys and buttons away, and says so plainly when the game cannot run.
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
    canvas.classList.toggle("crisp", Number.isInteger(scale));
    // What lies beside the picture (replay.js's bar) follows it at once.
    window.dispatchEvent(new Event("vextorm-fitted"));
  }
  window.addEventListener("resize", fit);
  fit();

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

  window.Module = {
    canvas: canvas,
    // Standard output carries one line per scoring hit; the log goes to the console's warnings.
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    // The bar follows the data's download, three quarters of the whole.
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m && Number(m[2]) > 0) progress(Number(m[1]) / Number(m[2]));
    },
    onRuntimeInitialized: () => {
      progress(1);
      set_state("running");
      canvas.focus();
    },
    onExit: (code) => stopped("Vextorm has stopped (status " + code + ")."),
    onAbort: (what) => stopped("Vextorm has stopped: " + what),
  };

  const script = document.createElement("script");
  script.src = "vextorm.js";
  script.async = true;
  script.addEventListener("error", () => stopped("Vextorm could not be loaded."));
  document.body.appendChild(script);
})();
