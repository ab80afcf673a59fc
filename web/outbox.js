// The page's outbox for a score board (src/platform/board_files_web.cpp is the
// game's side): a board round's replay that could not be sent waits here, at most
// two (a token holds no more tickets open), and goes at the next start and after
// each later round while its ticket is open, two hours from when it was kept;
// after that it is only the page's ordinary replay (the best and the last are kept
// apart, web/replay.js). Read once from the page's storage when the board starts,
// before the first frame; after that the game takes and puts in memory, and every
// change is stored behind the frames, through the storage's bound (web/storage.js):
// a store the browser refuses says so in one line, and the outbox then lasts as
// long as the page.
"use strict";

(function () {
  const Module = window.Module;
  if (!Module) return;  // the page found no WebGL and loads no game

  // Beside the page's best and last replays (web/replay.js, loaded before this).
  const replays = Module.vextorm_replay_store;
  const KEY = "outbox";
  const MAX = 2;
  const OPEN_MS = 2 * 3600 * 1000;  // a ticket's life from its issue, docs/board-protocol.md
  const REPLAY_MAX = 1 << 20;       // the largest replay a board takes

  let entries = [];     // {ticket, bytes, at}, oldest first
  let unread = null;    // why what was stored could not be read: nothing is then written over it
  let storing = null;   // the store on its way, and whether another change waits for it
  let again = false;

  function well_formed(e) {
    return e !== null && typeof e === "object" && typeof e.ticket === "string" && /^[0-9a-f]{32}$/.test(e.ticket) &&
           e.bytes instanceof Uint8Array && e.bytes.length > 0 && e.bytes.length <= REPLAY_MAX &&
           typeof e.at === "number" && Number.isFinite(e.at);
  }

  // Changes made while one store is on its way go in the next, in order.
  function store() {
    if (unread !== null) return;
    if (storing) {
      again = true;
      return;
    }
    const snapshot = entries.map((e) => ({ ticket: e.ticket, bytes: e.bytes, at: e.at }));
    storing = replays.put(KEY, snapshot).then(() => {
      storing = null;
      if (again) {
        again = false;
        store();
      }
    });
  }

  Module.vextorm_outbox = {
    async load() {
      const got = await replays.get(KEY);
      if (!got.ok) {
        unread = "it could not be read";
        console.warn("vextorm: board: the outbox could not be read; what waits there now lasts as long as this page");
        return;
      }
      const v = got.value;
      // Anything else under the key is no outbox of this page's: it counts as empty.
      entries = Array.isArray(v) ? v.filter(well_formed).slice(-MAX) : [];
      // What was let go goes from the storage too.
      if (v !== null && !(Array.isArray(v) && v.length === entries.length)) store();
    },

    // {kept, dropped}: the oldest is let go when the outbox is full.
    put(ticket, bytes) {
      entries = entries.filter((e) => e.ticket !== ticket);
      entries.push({ ticket: ticket, bytes: bytes, at: Date.now() });
      let dropped = 0;
      while (entries.length > MAX) {
        entries.shift();
        dropped++;
      }
      store();
      return { kept: true, dropped: dropped };
    },

    // {entry, closed}: the oldest waiting, but skip's and any larger than cap, and
    // how many were let go, their tickets closed.
    take(skip, cap) {
      const now = Date.now();
      const before = entries.length;
      entries = entries.filter((e) => now - e.at <= OPEN_MS && e.bytes.length <= cap);
      const closed = before - entries.length;
      if (closed > 0) store();
      return { entry: entries.find((e) => e.ticket !== skip) || null, closed: closed };
    },

    remove(ticket) {
      const before = entries.length;
      entries = entries.filter((e) => e.ticket !== ticket);
      if (entries.length !== before) store();
    },

    // For the page's tests: what waits, and a promise of the stores under way.
    waiting: () => entries.map((e) => ({ ticket: e.ticket, size: e.bytes.length, at: e.at })),
    stored: async () => {
      while (storing) await storing;
    },
  };
})();
