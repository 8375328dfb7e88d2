// The page's side of the browser host: canvas size, saved games on IndexedDB, page
// visibility, the back button and the figures the browser test reads.
mergeInto(LibraryManager.library, {
  bs_web_install_page__deps: ['$FS', '$AL'],
  bs_web_install_page: function () {
    var page = Module.bankshotPage = Module.bankshotPage || {};
    // What the sound output is doing, for the browser test: its state, its clock, which
    // stands still while nothing is played out, and whether it is the page's own.
    page.audio = function () {
      var c = AL.currentCtx;
      return c && c.audioCtx ? { state: c.audioCtx.state, time: c.audioCtx.currentTime,
                                 fromPage: c.audioCtx === Module['audioContextFromPage'] } : null;
    };
    // The saved game's state, for the browser test (web_store.js keeps it).
    var store = Module['bankshotStore'];
    ['dirty', 'syncing', 'syncs', 'failures', 'problem', 'unread'].forEach(function (k) {
      Object.defineProperty(page, k, { get: function () { return store[k]; }, configurable: true });
    });
    // Saving to IndexedDB failing, or landing again, is the game's saving problem.
    store.told = function (p) {
      Module['ccall']('bs_web_saving', null, ['string', 'string'], [p ? p.reason : '', p ? p.detail : '']);
    };
    page.maxGapMs = 0;
    page.gaps = [];
    page.frames = 0;
    page.last = 0;

    // Anything written under /data marks the saved game for the next sync out.
    var underData = function (p) { return typeof p === 'string' && p.indexOf('/data/') === 0; };
    var rename = FS.rename;
    FS.rename = function (from, to) {
      rename(from, to);
      if (underData(to) || underData(from)) store.dirty = true;
    };
    var unlink = FS.unlink;
    FS.unlink = function (p) {
      unlink(p);
      if (underData(p)) store.dirty = true;
    };
    var rmdir = FS.rmdir;
    FS.rmdir = function (p) {
      rmdir(p);
      if (underData(p)) store.dirty = true;
    };
    var mkdir = FS.mkdir;
    FS.mkdir = function (p, mode) {
      var made = mkdir(p, mode);
      if (underData(p)) store.dirty = true;
      return made;
    };
    var close = FS.close;
    FS.close = function (stream) {
      var wrote = stream && underData(stream.path) && (stream.flags & 3) !== 0;
      close(stream);
      if (wrote) store.dirty = true;
    };

    var hidden = function () { Module['_bs_web_visibility'](1); };
    document.addEventListener('visibilitychange', function () {
      Module['_bs_web_visibility'](document.visibilityState === 'hidden' ? 1 : 0);
    });
    window.addEventListener('pagehide', hidden);
    window.addEventListener('pageshow', function () {
      if (document.visibilityState !== 'hidden') Module['_bs_web_visibility'](0);
    });

    // The back button is the game's Back: one page entry of our own takes each press.
    history.pushState({ bankshot: true }, '');
    window.addEventListener('popstate', function () {
      if (page.ended) return;
      history.pushState({ bankshot: true }, '');
      Module['_bs_web_back']();
    });
  },

  bs_web_canvas_origin: function (x, y) {
    var r = Module['canvas'].getBoundingClientRect();
    HEAPF64[x >> 3] = r.left;
    HEAPF64[y >> 3] = r.top;
  },

  // The page's size at the device's pixel ratio, up to a cap on the pixels drawn a frame:
  // past it the browser spends longer putting each frame on the screen than the game does
  // making it, and a phone's screen shows no more detail.
  bs_web_canvas_pixels: function (w, h) {
    var canvas = Module['canvas'];
    var r = canvas.getBoundingClientRect();
    var scale = window.devicePixelRatio || 1;
    var cap = Module['maxCanvasPixels'] || 0;
    if (cap > 0 && r.width * r.height * scale * scale > cap)
      scale = Math.sqrt(cap / (r.width * r.height));
    HEAP32[w >> 2] = Math.max(1, Math.round(r.width * scale));
    HEAP32[h >> 2] = Math.max(1, Math.round(r.height * scale));
  },

  // The browser's GLFW treats a window the size of the screen as a request for full screen
  // (and then for pointer lock): the canvas is sized here, and GLFW told.
  bs_web_resize__deps: ['$GLFW', '$Browser'],
  bs_web_resize: function (w, h) {
    Browser.setCanvasSize(w, h);
    var win = GLFW.active;
    if (win) {
      win.width = w;
      win.height = h;
    }
  },

  bs_web_mark: function (phase) {
    if (performance.mark) performance.mark('bankshot:' + UTF8ToString(phase));
  },

  bs_web_after_frame__deps: ['$FS', 'bs_web_sync_now'],
  bs_web_after_frame: function (first, scene, quads, start, step, draw, sound) {
    var page = Module.bankshotPage;
    var now = performance.now();
    if (first) {
      page.firstFrameMs = now;
      page.firstFrame = { start: start, step: step, draw: draw };
      if (Module['onFirstFrame']) Module['onFirstFrame'](now);
    } else if (page.frames > 0) {
      var gap = now - page.last;
      page.maxGapMs = Math.max(page.maxGapMs, gap);
      // The first frames' gaps and what filled them: the game's step, its drawing (and the
      // quads it drew) and its sound slice, the rest the browser's (putting the last frame on
      // the screen, other work).
      if (page.gaps.length < 600)
        page.gaps.push({ at: now, scene: scene, quads: quads, gap: gap, step: step, draw: draw, sound: sound,
                         browser: gap - step - draw - sound });
    }
    page.last = now;
    page.frames++;
    var store = Module['bankshotStore'];
    if (store.dirty && !store.syncing) _bs_web_sync_now();
  },

  // The game's vibrations; a browser without navigator.vibrate (or one that refuses it)
  // feels nothing and nothing fails.
  bs_web_vibrate: function (pattern, count) {
    var ms = [];
    for (var i = 0; i < count; ++i) ms.push(HEAP32[(pattern >> 2) + i]);
    try {
      if (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function')
        navigator.vibrate(ms.length === 1 ? ms[0] : ms);
    } catch (e) {}
  },
  bs_web_sync_now: function () {
    Module['bankshotStore'].sync();
  },

  // What reading the saved game back found, as JSON ({unread, setAside}), into `buf`;
  // returns the bytes it needs.
  bs_web_store_report: function (buf, size) {
    var store = Module['bankshotStore'];
    var text = JSON.stringify({ unread: store.unread, setAside: store.setAside });
    var need = lengthBytesUTF8(text) + 1;
    if (need <= size) stringToUTF8(text, buf, size);
    return need;
  },

  bs_web_audio_paused__deps: ['$AL', 'emscripten_alcDevicePauseSOFT', 'emscripten_alcDeviceResumeSOFT'],
  bs_web_audio_paused: function (paused) {
    if (typeof AL === 'undefined' || !AL.deviceRefCounts) return;
    for (var id in AL.deviceRefCounts) {
      if (paused) _emscripten_alcDevicePauseSOFT(+id);
      else _emscripten_alcDeviceResumeSOFT(+id);
    }
  },

  bs_web_game_ended: function (why) {
    var page = Module.bankshotPage = Module.bankshotPage || {};
    page.ended = UTF8ToString(why);
    if (Module['onGameEnded']) Module['onGameEnded'](page.ended);
  },
});
