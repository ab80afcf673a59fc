// The game's files kept in the browser: a directory of the in-memory file system is
// read from IndexedDB when the game starts and written back after each save, through
// one function, Module.vextorm_sync(dir, reading), which the game's EM_ASYNC_JS awaits
// (reading true: IndexedDB into the directory; false: the directory into IndexedDB).
// Linked in front of vextorm.js (--pre-js), so it sees the file system (FS).
//
// The database is the one emscripten's IDBFS made for the directory (named after it,
// version 21, store FILE_DATA indexed by timestamp, entries {timestamp, mode,
// contents} under each file's path), so a record stored by an earlier build loads.
// Unlike IDBFS, nothing here can keep the game waiting: a quota, an abort, an
// error, an exception, a stored entry of the wrong shape or an open that another tab
// blocks each ends the call, and after two seconds it gives up whatever happens. It
// then resolves false and says why in one console line; the files stay in memory for
// the page's life. It never rejects, and it runs no code of the game's.
"use strict";

Module.vextorm_sync = (function () {
  const VERSION = 21;
  const STORE = "FILE_DATA";
  const LIMIT_MS = 2000;
  const connections = {};   // dir -> an open IDBDatabase
  const unread = {};        // dir -> why its stored files could not be read

  function request_done(req) {
    return new Promise((resolve, reject) => {
      req.onsuccess = () => resolve(req.result);
      // Not prevented: a failed request aborts its transaction, so nothing half lands.
      req.onerror = () => reject(req.error);
    });
  }

  function connect(dir) {
    if (connections[dir]) return Promise.resolve(connections[dir]);
    return new Promise((resolve, reject) => {
      const req = indexedDB.open(dir, VERSION);
      req.onupgradeneeded = () => {
        const db = req.result;
        const store = db.objectStoreNames.contains(STORE) ? req.transaction.objectStore(STORE)
                                                          : db.createObjectStore(STORE);
        if (!store.indexNames.contains("timestamp")) store.createIndex("timestamp", "timestamp", {unique: false});
      };
      // Blocked by another tab's older connection: the call's time limit decides.
      req.onsuccess = () => {
        const db = req.result;
        // Another tab's upgrade or deletion goes ahead; the next call opens afresh.
        db.onversionchange = () => { db.close(); forget(dir, db); };
        db.onclose = () => forget(dir, db);
        connections[dir] = db;
        resolve(db);
      };
      req.onerror = (e) => { e.preventDefault(); reject(req.error); };
    });
  }

  function forget(dir, db) {
    if (connections[dir] === db) delete connections[dir];
  }

  // A transaction settled: complete, or aborted (by a quota, an error or a call).
  function settled(tx) {
    const done = new Promise((resolve, reject) => {
      tx.oncomplete = () => resolve();
      tx.onabort = () => reject(tx.error || new DOMException("the transaction was aborted", "AbortError"));
    });
    // Awaited once its requests are answered; a failure before then is already told.
    done.catch(() => {});
    return done;
  }

  function range(dir) {
    return IDBKeyRange.bound(dir + "/", dir + "/\uffff");
  }

  // Only the directory's own regular files: nothing else of it is the game's.
  function own(dir, path) {
    return typeof path === "string" && path.startsWith(dir + "/") && path.indexOf("/", dir.length + 1) < 0;
  }

  // The bytes of a stored file, or null. Earlier builds stored what the file system
  // held, often a signed view (Int8Array) of the game's memory: the same bytes.
  function bytes_of(contents) {
    if (ArrayBuffer.isView(contents)) return new Uint8Array(contents.buffer, contents.byteOffset, contents.byteLength);
    if (Array.isArray(contents) && contents.every(Number.isInteger)) return Uint8Array.from(contents);
    return null;
  }

  function time_of(stamp) {
    const t = stamp instanceof Date ? stamp.getTime() : typeof stamp === "number" ? stamp : NaN;
    return Number.isFinite(t) ? t : Date.now();
  }

  async function load(db, dir, pending) {
    const tx = db.transaction([STORE], "readonly");
    pending.tx = tx;
    const done = settled(tx);
    const store = tx.objectStore(STORE);
    const [paths, entries] = await Promise.all([request_done(store.getAllKeys(range(dir))),
                                                request_done(store.getAll(range(dir)))]);
    await done;
    paths.forEach((path, i) => {
      const entry = entries[i];
      const contents = entry ? bytes_of(entry.contents) : null;
      // A stored entry of another shape is skipped: it is no file the game wrote.
      if (!own(dir, path) || !contents || typeof entry.mode !== "number" || !FS.isFile(entry.mode)) return;
      const mtime = time_of(entry.timestamp);
      FS.writeFile(path, contents);
      FS.utime(path, mtime, mtime);
    });
    delete unread[dir];
  }

  async function store(db, dir, pending) {
    const tx = db.transaction([STORE], "readwrite");
    pending.tx = tx;
    const done = settled(tx);
    const objects = tx.objectStore(STORE);
    // Every file, changed or not: a database made afresh (the site's data cleared)
    // holds none of them.
    const here = new Set();
    for (const name of FS.readdir(dir)) {
      const path = dir + "/" + name;
      const stat = FS.stat(path);
      if (!FS.isFile(stat.mode)) continue;
      here.add(path);
      objects.put({timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path)}, path);
    }
    // A file gone from the directory goes from the database (a save's temporary file).
    const paths = await request_done(objects.getAllKeys(range(dir)));
    for (const path of paths) {
      if (own(dir, path) && !here.has(path)) objects.delete(path);
    }
    await done;
  }

  async function sync(dir, reading, pending) {
    for (let attempt = 0; ; attempt++) {
      const db = await connect(dir);
      try {
        return await (reading ? load : store)(db, dir, pending);
      } catch (e) {
        // A connection closed under us (the site's data cleared): once more, afresh.
        if (attempt > 0 || !e || e.name !== "InvalidStateError") throw e;
        forget(dir, db);
      }
    }
  }

  return function (dir, reading) {
    return new Promise((resolve) => {
      const pending = {tx: null};
      let over = false;
      const finish = (why) => {
        if (over) return;
        over = true;
        clearTimeout(timer);
        if (why === null) {
          resolve(true);
          return;
        }
        try {
          if (pending.tx) pending.tx.abort();
        } catch (e) {
          // Already over: nothing to take back.
        }
        if (reading) unread[dir] = why;
        console.warn(reading ? "vextorm: nothing stored could be read for " + dir + " (" + why +
                               "); what the game saves there lasts as long as this page"
                             : "vextorm: " + dir + " could not be stored (" + why +
                               "); what the game saved there lasts as long as this page");
        resolve(false);
      };
      const timer = setTimeout(() => finish("no answer from IndexedDB within " + LIMIT_MS / 1000 + " s"),
                               LIMIT_MS);
      if (!reading && unread[dir]) {
        // Writing over files that could not be read could lose a better record.
        finish("what was stored could not be read: " + unread[dir]);
        return;
      }
      (async () => {
        // The game writes in the directory whether or not anything is stored.
        if (reading && !FS.analyzePath(dir).exists) FS.mkdir(dir);
        if (typeof indexedDB === "undefined") throw new Error("this browser keeps no IndexedDB");
        await sync(dir, reading, pending);
      })().then(() => finish(null), (e) => finish(String(e && e.name ? e.name + ": " + e.message : e)));
    });
  };
})();
