// The page's side of replays (src/platform/replays_web.cpp has the game's): the best
// and the last round kept in IndexedDB, both offered as downloads whenever they are
// stored (after a reload too), and a replay dropped on the page, chosen with its
// button or named by the address (?replay=PATH) played from the game's next title,
// with a "Stop" that hands the game back to the live title. The bar lies clear of
// the news ticker: beside the picture where there is room, else over the picture
// just above the ticker.
// The game plays it; live touch and mouse input reach nothing meanwhile, since the
// game reads every frame's input from the replay.
"use strict";

(function () {
  const Module = window.Module;
  if (!Module) return;  // the page found no WebGL and loads no game

  // ------------------------------------------------------------ storage
  // The one place replays are stored and read: a database of this page's own,
  // keys "best" and "last", each {bytes, score, name}, and the board's "outbox"
  // (web/outbox.js), through the storage's bound (web/storage.js): a store the
  // browser refuses or keeps waiting gives up within 2 s, with one console line.
  // Point these two at another store and nothing else changes.
  const DB_NAME = "vextorm-replays";
  const STORE = "replays";

  function replay_store(key, value) {
    return Module.vextorm_put(DB_NAME, STORE, key, value);
  }
  function replay_get(key) {
    return Module.vextorm_get(DB_NAME, STORE, key);
  }
  Module.vextorm_replay_store = { put: replay_store, get: replay_get };

  // The largest replay the game takes (its inbox, replays_web.cpp) and the highest
  // score it makes.
  const REPLAY_MAX = 4 << 20;
  const SCORE_MAX = 99999999;

  // What this page stores: anything else read back under its keys (a damaged or
  // hand-made entry, another page's) is no replay of ours.
  function well_formed(v) {
    return v !== null && typeof v === "object" && v.bytes instanceof Uint8Array && v.bytes.length > 0 &&
           v.bytes.length <= REPLAY_MAX && Number.isInteger(v.score) && v.score >= 0 && v.score <= SCORE_MAX &&
           typeof v.name === "string" && v.name.length < 64;
  }

  // {ok, value}: ok false when it could not be read, value null when none is kept,
  // or what is there is not a replay this page stored, which counts as none (said once).
  async function replay_read(key) {
    const got = await replay_get(key);
    if (!got.ok || got.value === null || got.value === undefined || well_formed(got.value)) return got;
    console.log("vextorm: the stored " + key + " replay is not one this page keeps; it counts as none");
    return { ok: true, value: null };
  }

  async function replay_load(key) {
    return (await replay_read(key)).value;
  }

  // ------------------------------------------------------------ the bar
  const bar = document.createElement("div");
  bar.id = "replays";
  const choose = document.createElement("label");
  choose.className = "replay-button";
  choose.textContent = "Watch a replay…";
  const input = document.createElement("input");
  input.type = "file";
  input.accept = ".vxr";
  input.id = "replay-file";
  choose.appendChild(input);
  function download_link(id) {
    const a = document.createElement("a");
    a.id = id;
    a.className = "replay-button";
    a.hidden = true;
    return a;
  }
  const download = download_link("replay-download");
  const download_best = download_link("replay-download-best");
  const stop = document.createElement("button");
  stop.id = "replay-stop";
  stop.className = "replay-button";
  stop.textContent = "Stop the replay";
  stop.hidden = true;
  const note = document.createElement("span");
  note.id = "replay-note";
  bar.append(choose, download, download_best, stop, note);
  document.body.appendChild(bar);

  function tell(text) {
    note.textContent = text;
    place();
  }

  function file_name(score) {
    const d = new Date();
    const two = (n) => String(n).padStart(2, "0");
    return d.getUTCFullYear() + two(d.getUTCMonth() + 1) + two(d.getUTCDate()) + "-" + two(d.getUTCHours()) +
           two(d.getUTCMinutes()) + two(d.getUTCSeconds()) + "-" + score + ".vxr";
  }

  function offer(link, kept, text) {
    if (link.href) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([kept.bytes], { type: "application/octet-stream" }));
    link.download = kept.name;
    link.textContent = text;
    link.hidden = false;
    place();
  }
  function offer_last(kept) {
    offer(download, kept, "Download the last round's replay");
  }
  function offer_best(kept) {
    offer(download_best, kept, "Download the best replay (" + kept.score + ")");
  }
  // What an earlier page stored, once the storage is there (vextorm.js brings it); a
  // round kept meanwhile is newer than the stored last.
  let stored_offered = false;
  async function offer_stored() {
    stored_offered = true;
    const [last, best] = await Promise.all([replay_load("last"), replay_load("best")]);
    if (last && download.hidden) offer_last(last);
    if (best && download_best.hidden) offer_best(best);
  }

  // ------------------------------------------------------------ from the game
  // Every finished round's replay (whole), or a stretch the page asked for.
  Module.vextorm_replay_kept = (bytes, score, whole) => {
    const kept = { bytes: bytes, score: score, name: file_name(score) };
    Module.vextorm_last_replay = kept;
    offer_last(kept);
    // Each step has said why when it failed; a best that could not be read is not
    // written over.
    (async () => {
      if (!(await replay_store("last", kept)) || !whole) return;
      const best = await replay_read("best");
      if (best.ok && (!best.value || score > best.value.score)) {
        if (await replay_store("best", kept)) offer_best(kept);
      } else if (best.ok && download_best.hidden) {
        offer_best(best.value);
      }
    })();
  };

  Module.vextorm_replay_watched = (line) => {
    Module.vextorm_replay_verdict = line;
    tell(line.startsWith("verified") ? "The replay held: " + line.slice(10) : "Replay: " + line);
  };

  // ------------------------------------------------------------ to the game
  function play(bytes, name) {
    const room = Module._vextorm_replay_inbox_size ? Module._vextorm_replay_inbox_size() : 0;
    if (!room) return tell("The game is not running yet.");
    if (Module.vextorm && Module.vextorm.replaying) return tell("Stop the replay playing first.");
    if (bytes.length > room) return tell("That file is too large to be a replay.");
    Module.HEAPU8.set(bytes, Module._vextorm_replay_inbox());
    Module._vextorm_replay_offer(bytes.length);
    offered_name = name || "";
    tell("The replay starts at the next title.");
  }
  let offered_name = "";

  // The size first: a file is read only when it can be a replay, and a read that
  // fails (a file gone, changed or unreadable since it was chosen) is said too.
  async function play_file(file) {
    if (!file) return;
    if (!(file.size <= REPLAY_MAX)) return tell("That file is too large to be a replay.");
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (e) {
      return tell("That file could not be read" + (e && e.name ? " (" + e.name + ")." : "."));
    }
    play(bytes, file.name);
  }

  input.addEventListener("change", () => {
    play_file(input.files[0]);
    input.value = "";
  });
  window.addEventListener("dragover", (e) => e.preventDefault());
  window.addEventListener("drop", (e) => {
    e.preventDefault();
    play_file(e.dataTransfer && e.dataTransfer.files[0]);
  });
  stop.addEventListener("click", () => {
    if (Module._vextorm_replay_stop) Module._vextorm_replay_stop();
  });

  // "Stop" shows while a replay plays, as the game says once a frame; the note then
  // says what plays, in place of "starts at the next title".
  let shown = false;
  let page_state = "";
  function watch() {
    const playing = !!(Module.vextorm && Module.vextorm.replaying);
    if (playing !== shown) {
      shown = playing;
      stop.hidden = !playing;
      if (playing) tell(offered_name ? "Playing " + offered_name : "Playing the replay");
      place();
    }
    if (document.body.dataset.state !== page_state) {
      page_state = document.body.dataset.state;
      place();
    }
    if (!stored_offered && Module.vextorm_get) offer_stored();
    requestAnimationFrame(watch);
  }
  requestAnimationFrame(watch);

  // ------------------------------------------------------------ where the bar lies
  // The ticker takes the picture's bottom 60 of its 960 rows. The bar goes in the
  // black bar below the picture where it fits, else in the one on its left (a
  // column as wide as that), else over the picture's lower left corner above the
  // ticker. Laid out again whenever the page is fitted or the bar's text changes.
  // (A function declaration: the bar's text is first set above this point.)
  function place() {
    const TICKER = 60 / 960;
    const MARGIN = 8;
    const canvas = document.getElementById("canvas");
    const vw = document.documentElement.clientWidth;
    const vh = document.documentElement.clientHeight;
    const r = canvas.getBoundingClientRect();
    const s = bar.style;
    const lay = (column, max_width, left, bottom) => {
      bar.classList.toggle("column", column);
      s.maxWidth = max_width + "px";
      s.left = left + "px";
      s.bottom = bottom + "px";
    };
    lay(false, vw - 2 * MARGIN, MARGIN, MARGIN);
    if (bar.offsetHeight + 2 * MARGIN <= vh - r.bottom) return;
    const side = r.left - 2 * MARGIN;
    if (side > 0) {
      lay(true, side, MARGIN, MARGIN);
      if (bar.scrollWidth <= side && bar.offsetHeight + 2 * MARGIN <= vh) return;
    }
    lay(false, r.width - 2 * MARGIN, r.left + MARGIN, vh - (r.bottom - r.height * TICKER) + MARGIN);
  }
  // page.js says when it has fitted the canvas, before anyone else hears of a resize.
  window.addEventListener("vextorm-fitted", place);
  place();

  // The page's tests and the console: what is stored, and the stretch so far.
  Module.vextorm_replays = { load: replay_load, play: play, cut: () => Module._vextorm_replay_cut() };

  // ?replay=PATH: a replay of this page's own origin, played as one chosen once the
  // game draws (the score board's Watch links here).
  const asked = new URLSearchParams(location.search).get("replay");
  if (asked) {
    const url = new URL(asked, location.href);
    if (url.origin !== location.origin) {
      tell("A replay is played only from this page's own address.");
    } else {
      fetch(url)
        .then((r) => {
          if (!r.ok) throw new Error("status " + r.status);
          return r.arrayBuffer();
        })
        .then((buffer) => {
          const bytes = new Uint8Array(buffer);
          const offer = () => (Module.vextorm && Module.vextorm.frame > 0 ? play(bytes) : setTimeout(offer, 100));
          offer();
        })
        .catch((err) => tell("The replay could not be fetched (" + err.message + ")."));
    }
  }
})();
