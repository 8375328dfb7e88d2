// The saved game in the page: every file and folder under /data, one IndexedDB record each,
// in the form em++'s IDBFS kept them (database "/data", store FILE_DATA, the path as key,
// {timestamp, mode, contents}), so what earlier builds saved reads back.
//
// Unlike IDBFS, each record is read on its own: what reads is kept, a damaged file's record is
// moved aside (to NAME.corrupt) and the rest kept; and a record is only ever replaced or
// deleted once this page has read or written it. A saved game that could not be read at all
// is never written over: the visit plays without saving and the next one tries again. Each
// sync out is one transaction, all or nothing; one that fails leaves what IndexedDB holds as
// it was, and the next change writes everything that has not landed.
Module['bankshotStore'] = (function () {
  var DB = '/data', STORE = 'FILE_DATA', VERSION = 21, ROOT = '/data';
  // Larger than any saved file can be; past it a record is not one of ours as it stands.
  var MAX_BYTES = 64 << 20;
  var LOAD_SECONDS = 10;
  var s = {
    unread: null,   // {reason, detail}: nothing is written this visit
    setAside: [],   // [{reason, detail}], damaged records moved aside at start
    db: null,
    held: {},       // path -> 'dir' or the bytes IndexedDB holds there, as far as we know
    dirty: false,
    syncing: false,
    syncs: 0,       // syncs that landed
    failures: 0,
    problem: null,  // of the last sync, until one lands
    told: null,     // function(problem or null): saving failed, or landed again
  };

  var say = function (e) {
    if (!e) return 'unknown error';
    if (e.name && e.message) return e.name + ': ' + e.message;
    return String(e.message || e.name || e);
  };
  var nameOf = function (path) { return path.slice(path.lastIndexOf('/') + 1); };
  var ours = function (key) {
    if (typeof key !== 'string' || key.length > 4096 || key.indexOf(ROOT + '/') !== 0) return false;
    var parts = key.slice(ROOT.length + 1).split('/');
    for (var i = 0; i < parts.length; ++i)
      if (parts[i] === '' || parts[i] === '.' || parts[i] === '..') return false;
    return true;
  };
  var asideName = /\.corrupt(-[0-9]+)?$/;

  var openDb = function (done) {
    var idb = typeof indexedDB !== 'undefined' ? indexedDB : null;
    if (!idb) return done(new Error('this browser gives the page no IndexedDB'));
    var req;
    try {
      req = idb.open(DB, VERSION);
    } catch (e) {
      return done(e);
    }
    var answered = false;
    var answer = function (err, db) {
      if (answered) return;
      answered = true;
      done(err, db);
    };
    req.onupgradeneeded = function () {
      var db = req.result;
      var os = db.objectStoreNames.contains(STORE) ? req.transaction.objectStore(STORE)
                                                   : db.createObjectStore(STORE);
      if (!os.indexNames.contains('timestamp')) os.createIndex('timestamp', 'timestamp', { unique: false });
    };
    req.onsuccess = function () {
      var db = req.result;
      // Another tab with a newer build may need the database: let it go, and open it anew.
      db.onversionchange = function () {
        db.close();
        if (s.db === db) s.db = null;
      };
      db.onclose = function () { if (s.db === db) s.db = null; };
      answer(null, db);
    };
    req.onerror = function (e) {
      if (e && e.preventDefault) e.preventDefault();
      answer(req.error || new Error('IndexedDB would not open'));
    };
    req.onblocked = function () {
      console.warn('bankshot: the saved game waits for another tab of the game to let go of it');
    };
  };

  // What a record holds, or a string saying what is wrong with it.
  var readRecord = function (v) {
    if (!v || typeof v !== 'object') return 'it is not a record';
    var mode = v.mode;
    if (typeof mode === 'number' && FS.isDir(mode)) return { dir: true, mode: mode };
    if (typeof mode === 'number' && !FS.isFile(mode)) return 'its mode ' + mode + ' is neither a file nor a folder';
    var c = v.contents, bytes = null;
    if (c instanceof Uint8Array) bytes = c;
    else if (ArrayBuffer.isView(c)) bytes = new Uint8Array(c.buffer, c.byteOffset, c.byteLength);
    else if (c instanceof ArrayBuffer) bytes = new Uint8Array(c);
    if (!bytes) return 'it holds no bytes';
    if (bytes.length > MAX_BYTES) return 'it holds ' + bytes.length + ' bytes';
    return { dir: false, mode: typeof mode === 'number' ? mode : 33206, bytes: bytes };
  };

  var place = function (path, r) {
    var parent = path.slice(0, path.lastIndexOf('/'));
    if (parent !== ROOT) FS.mkdirTree(parent);
    if (r.dir) {
      FS.mkdirTree(path);
    } else {
      FS.writeFile(path, r.bytes);
      FS.chmod(path, r.mode & 511);
    }
  };

  // At start, before the game runs: every record read into /data. `done()` when it is all in.
  s.load = function (whenIn) {
    var over = false;
    var done = function () {
      if (over) return;
      over = true;
      whenIn();
    };
    FS.mkdir(ROOT);
    var unread = function (why, detail) {
      if (over) return;
      s.unread = { reason: why, detail: detail };
      console.error('bankshot: ' + detail + '; playing without saving, the next visit tries again');
      done();
    };
    // Some browsers never answer an open (a private window): the game starts all the same.
    var waited = setTimeout(function () {
      unread('the browser\'s storage did not answer', 'the saved game could not be read: IndexedDB did not answer in ' +
             LOAD_SECONDS + ' s');
    }, LOAD_SECONDS * 1000);
    var whenDone = done;
    done = function () {
      clearTimeout(waited);
      whenDone();
    };
    openDb(function (err, db) {
      // An answer after the game has started without one changes nothing.
      if (over) {
        if (db) db.close();
        return;
      }
      if (err) return unread('the browser\'s storage would not open (' + say(err) + ')',
                             'the saved game could not be read: IndexedDB would not open: ' + say(err));
      s.db = db;
      var keys = [], values = {}, failed = null, tx;
      try {
        tx = db.transaction([STORE], 'readonly');
        var os = tx.objectStore(STORE);
        // Keys first, then each record on its own, so one that cannot be taken costs only itself.
        var all = os.getAllKeys();
        all.onsuccess = function () {
          keys = all.result;
          keys.forEach(function (k) {
            if (!ours(k) || failed) return;
            var get;
            try {
              get = os.get(k);
            } catch (e) {
              failed = nameOf(k) + ' could not be read (' + say(e) + ')';
              return;
            }
            get.onsuccess = function () { values[k] = { value: get.result }; };
            get.onerror = function (e) {
              e.preventDefault();
              e.stopPropagation();
              if (!failed) failed = nameOf(k) + ' could not be read (' + say(get.error) + ')';
            };
          });
        };
      } catch (e) {
        return unread('the browser\'s storage could not be read (' + say(e) + ')',
                      'the saved game could not be read: ' + say(e));
      }
      tx.onabort = function () {
        unread('the browser\'s storage could not be read (' + say(tx.error) + ')',
               'the saved game could not be read: ' + say(tx.error));
      };
      tx.oncomplete = function () {
        if (over) return;
        // A record there but not to be had is kept, and so is everything else: this visit
        // has no copy of it, and would write over it.
        if (failed) return unread(failed, 'the saved game could not be read: ' + failed);
        var damaged = [];
        keys.filter(function (k) { return values[k]; }).sort().forEach(function (k) {
          var r = readRecord(values[k].value);
          if (typeof r === 'string') {
            // Already set aside, or not of ours to move: left as it is.
            if (asideName.test(k)) return console.warn('bankshot: ' + k + ' in IndexedDB is damaged (' + r + '); left as it is');
            return damaged.push({ key: k, why: r });
          }
          try {
            place(k, r);
            // A record in a shape earlier builds could not read back is written anew next time.
            s.held[k] = !(values[k].value.timestamp instanceof Date) ? 'stale'
                        : r.dir ? 'dir' : r.bytes.slice();
          } catch (e) {
            console.warn('bankshot: ' + k + ' from IndexedDB has no place in ' + ROOT + ' (' + say(e) +
                         '); left in IndexedDB as it is');
          }
        });
        if (!damaged.length) return done();
        setAside(db, keys, damaged, done, unread);
      };
    });
  };

  // Damaged records go to a name of their own beside them, in one transaction: if it fails,
  // nothing is written this visit, so nothing is written over them.
  var setAside = function (db, keys, damaged, done, unread) {
    var taken = {};
    keys.forEach(function (k) { taken[k] = true; });
    var moves = damaged.map(function (d) {
      var to = d.key + '.corrupt';
      for (var n = 1; taken[to]; ++n) to = d.key + '.corrupt-' + n;
      taken[to] = true;
      return { from: d.key, to: to, why: d.why };
    });
    var tx, fail = function (e) {
      unread(moves.map(function (m) { return nameOf(m.from); }).join(', ') + ' damaged, and could not be set aside (' + say(e) + ')',
             'the saved game could not be read: damaged records could not be set aside: ' + say(e));
    };
    try {
      tx = db.transaction([STORE], 'readwrite');
      var os = tx.objectStore(STORE);
      moves.forEach(function (m) {
        var get = os.get(m.from);
        get.onsuccess = function () {
          if (get.result === undefined) return;
          os.put(get.result, m.to);
          os.delete(m.from);
        };
      });
    } catch (e) {
      return fail(e);
    }
    tx.onabort = function () { fail(tx.error); };
    tx.oncomplete = function () {
      moves.forEach(function (m) {
        var line = m.from + ' in IndexedDB is damaged (' + m.why + '); moved aside to ' + m.to + ', using defaults';
        console.error('bankshot: ' + line);
        s.setAside.push({ reason: nameOf(m.from) + ' was damaged and is kept as ' + nameOf(m.to), detail: line });
      });
      done();
    };
  };

  // What /data holds now: path -> 'dir' or its bytes.
  var local = function () {
    var out = {};
    var walk = function (dir) {
      FS.readdir(dir).forEach(function (n) {
        if (n === '.' || n === '..') return;
        var p = dir + '/' + n, st = FS.stat(p);
        if (FS.isDir(st.mode)) {
          out[p] = 'dir';
          walk(p);
        } else if (FS.isFile(st.mode)) {
          out[p] = FS.readFile(p);
        }
      });
    };
    walk(ROOT);
    return out;
  };
  var same = function (a, b) {
    if (a === 'stale' || b === 'stale') return false;
    if (a === 'dir' || b === 'dir') return a === b;
    if (!a || !b || a.length !== b.length) return false;
    for (var i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  };

  var failed = function (e) {
    s.syncing = false;
    s.failures++;
    var first = !s.problem;
    var why = e && e.name === 'QuotaExceededError' ? 'the browser\'s storage is full (' + say(e) + ')' : say(e);
    s.problem = { reason: why, detail: 'saving to IndexedDB failed: ' + say(e) };
    if (first) console.error('bankshot: ' + s.problem.detail + '; the next change tries again');
    if (s.told) s.told(s.problem);
  };
  var landed = function () {
    s.syncing = false;
    s.syncs++;
    if (s.problem) {
      s.problem = null;
      if (s.told) s.told(null);
    }
  };

  // Writes what changed under /data since IndexedDB last took it.
  s.sync = function () {
    if (s.unread) return;
    if (s.syncing) {
      s.dirty = true;  // once this one is done
      return;
    }
    s.dirty = false;
    var now, puts = [], dels = [];
    try {
      now = local();
    } catch (e) {
      return failed(e);
    }
    Object.keys(now).forEach(function (p) { if (!same(now[p], s.held[p])) puts.push(p); });
    Object.keys(s.held).forEach(function (p) { if (!(p in now)) dels.push(p); });
    if (!puts.length && !dels.length) {
      // Nothing new, but a sync that failed before still needs to be seen to land.
      if (!s.problem) return;
    }
    s.syncing = true;
    var write = function (db, again) {
      var tx, over = false;
      var end = function (err) {
        if (over) return;
        over = true;
        if (err) return failed(err);
        puts.forEach(function (p) { s.held[p] = now[p] === 'dir' ? 'dir' : now[p].slice(); });
        dels.forEach(function (p) { delete s.held[p]; });
        landed();
      };
      try {
        tx = db.transaction([STORE], 'readwrite');
      } catch (e) {
        // A connection the browser closed: once more on a new one.
        if (again && e && e.name === 'InvalidStateError') {
          s.db = null;
          return withDb(function (db2) { write(db2, false); });
        }
        return end(e);
      }
      var thrown = null;
      tx.oncomplete = function () { end(null); };
      tx.onabort = function () {
        // A put into a transaction already ended says only that; the abort is what happened.
        var own = thrown && thrown.name !== 'TransactionInactiveError' ? thrown : null;
        end(tx.error || own || new Error('the transaction was aborted'));
      };
      try {
        var os = tx.objectStore(STORE);
        puts.sort().forEach(function (p) {
          var st = FS.stat(p);
          var rec = { timestamp: st.mtime, mode: st.mode };
          if (now[p] !== 'dir') rec.contents = now[p];
          os.put(rec, p);
        });
        dels.sort().reverse().forEach(function (p) { os.delete(p); });
      } catch (e) {
        thrown = e;
        try {
          tx.abort();  // and its abort handler tells
        } catch (e2) {
          if (e.name !== 'TransactionInactiveError') end(e);
        }
      }
    };
    var withDb = function (go) {
      if (s.db) return go(s.db);
      openDb(function (err, db) {
        if (err) return failed(err);
        s.db = db;
        go(db);
      });
    };
    withDb(function (db) { write(db, true); });
  };

  return s;
})();
