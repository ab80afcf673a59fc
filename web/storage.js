// The game's things kept in the browser, through one bound: nothing stored or read
// here can keep the game or the page waiting. A quota, an abort, an error, an
// exception, a stored entry of the wrong shape or an open that another tab blocks
// each ends the call, and after two seconds it gives up whatever happens. It then
// says why in one console line, and what it held lasts as long as the page. No call
// rejects, and none runs code of the game's. Linked in front of vextorm.js
// (--pre-js), so it sees the file system (FS).
//
// Module.vextorm_sync(dir, reading): a directory of the in-memory file system read
// from IndexedDB when the game starts (reading true) and written back after each save
// (false); the game's EM_ASYNC_JS awaits it, and it resolves true or false. The
// database is the one emscripten's IDBFS made for the directory (named after it,
// version 21, store FILE_DATA indexed by timestamp, entries {timestamp, mode,
// contents} under each file's path), so a record stored by an earlier build loads.
//
// Module.vextorm_put(name, store, key, value) and Module.vextorm_get(name, store,
// key): one entry of a database of the page's own (version 1, the store made on
// first use), for what the page keeps itself, such as replays. put resolves true or
// false; get resolves {ok, value}, value null when nothing is stored under the key.
"use strict";

Module.vextorm_sync = (function () {
  const VERSION = 21;
  const STORE = "FILE_DATA";
  const LIMIT_MS = 2000;
  const connections = {};   // database name -> an open IDBDatabase
  const unread = {};        // dir -> why its stored files could not be read

  function request_done(req) {
    return new Promise((resolve, reject) => {
      req.onsuccess = () => resolve(req.result);
      // Not prevented: a failed request aborts its transaction, so nothing half lands.
      req.onerror = () => reject(req.error);
    });
  }

  function connect(name, version, upgrade) {
    if (connections[name]) return Promise.resolve(connections[name]);
    return new Promise((resolve, reject) => {
      if (typeof indexedDB === "undefined") throw new Error("this browser keeps no IndexedDB");
      const req = indexedDB.open(name, version);
      req.onupgradeneeded = () => upgrade(req.result, req.transaction);
      // Blocked by another tab's older connection: the call's time limit decides.
      req.onsuccess = () => {
        const db = req.result;
        // Another tab's upgrade or deletion goes ahead; the next call opens afresh.
        db.onversionchange = () => { db.close(); forget(name, db); };
        db.onclose = () => forget(name, db);
        connections[name] = db;
        resolve(db);
      };
      req.onerror = (e) => { e.preventDefault(); reject(req.error); };
    });
  }

  function forget(name, db) {
    if (connections[name] === db) delete connections[name];
  }

  function files_db(dir) {
    return connect(dir, VERSION, (db, tx) => {
      const store = db.objectStoreNames.contains(STORE) ? tx.objectStore(STORE) : db.createObjectStore(STORE);
      if (!store.indexNames.contains("timestamp")) store.createIndex("timestamp", "timestamp", {unique: false});
    });
  }

  function entries_db(name, store_name) {
    return connect(name, 1, (db) => {
      if (!db.objectStoreNames.contains(store_name)) db.createObjectStore(store_name);
    });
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
    // Read after the call gave up: the game may have written the directory since.
    if (pending.over) return;
    paths.forEach((path, i) => {
      const entry = entries[i];
      const contents = entry ? bytes_of(entry.contents) : null;
      // A stored entry of another shape is skipped: it is no file the game wrote.
      if (!own(dir, path) || !contents || typeof entry.mode !== "number" || !FS.isFile(entry.mode)) return;
      const mtime = time_of(entry.timestamp);
      FS.writeFile(path, contents);
      FS.utime(path, mtime, mtime);
    });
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

  // work(pending) under the bound: what it resolves to, or fallback once it fails or
  // runs out of time, with the line failed(why) says. A transaction it notes in
  // pending is aborted then, and an open answered later starts none, so nothing
  // lands late.
  function bounded(work, failed, fallback) {
    return new Promise((resolve) => {
      const pending = {tx: null, over: false};
      const finish = (why, value) => {
        if (pending.over) return;
        pending.over = true;
        clearTimeout(timer);
        if (why === null) {
          resolve(value);
          return;
        }
        try {
          if (pending.tx) pending.tx.abort();
        } catch (e) {
          // Already over: nothing to take back.
        }
        console.warn(failed(why));
        resolve(fallback);
      };
      const timer = setTimeout(() => finish("no answer from IndexedDB within " + LIMIT_MS / 1000 + " s"),
                               LIMIT_MS);
      new Promise((run) => run(work(pending))).then(
        (value) => finish(null, value),
        (e) => finish(typeof e === "string" ? e : String(e && e.name ? e.name + ": " + e.message : e)));
    });
  }

  // Once more, afresh, when a connection closed under us (the site's data cleared).
  async function with_db(pending, open, name, work) {
    for (let attempt = 0; ; attempt++) {
      const db = await open();
      if (pending.over) throw "given up";
      try {
        return await work(db);
      } catch (e) {
        if (attempt > 0 || !e || e.name !== "InvalidStateError") throw e;
        forget(name, db);
      }
    }
  }

  Module.vextorm_put = (name, store_name, key, value) => bounded(async (pending) => {
    await with_db(pending, () => entries_db(name, store_name), name, async (db) => {
      const tx = db.transaction([store_name], "readwrite");
      pending.tx = tx;
      const done = settled(tx);
      await request_done(tx.objectStore(store_name).put(value, key));
      await done;
    });
    return true;
  }, (why) => "vextorm: " + name + "/" + key + " could not be stored (" + why + "); it lasts as long as this page",
  false);

  Module.vextorm_get = (name, store_name, key) => bounded(async (pending) => {
    const value = await with_db(pending, () => entries_db(name, store_name), name, async (db) => {
      const tx = db.transaction([store_name], "readonly");
      pending.tx = tx;
      const done = settled(tx);
      const found = await request_done(tx.objectStore(store_name).get(key));
      await done;
      return found;
    });
    return {ok: true, value: value === undefined ? null : value};
  }, (why) => "vextorm: " + name + "/" + key + " could not be read (" + why + ")", {ok: false, value: null});

  return function (dir, reading) {
    return bounded(async (pending) => {
      // Writing over files that could not be read could lose a better record.
      if (!reading && unread[dir]) throw "what was stored could not be read: " + unread[dir];
      // The game writes in the directory whether or not anything is stored.
      if (reading && !FS.analyzePath(dir).exists) FS.mkdir(dir);
      await with_db(pending, () => files_db(dir), dir, (db) => (reading ? load : store)(db, dir, pending));
      if (reading && !pending.over) delete unread[dir];
      return true;
    }, (why) => {
      if (reading) unread[dir] = why;
      return reading ? "vextorm: nothing stored could be read for " + dir + " (" + why +
                       "); what the game saves there lasts as long as this page"
                     : "vextorm: " + dir + " could not be stored (" + why +
                       "); what the game saved there lasts as long as this page";
    }, false);
  };
})();
