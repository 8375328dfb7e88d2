// Before the game starts: the saved game back from IndexedDB, and the page's query as
// play arguments.
if (typeof performance !== 'undefined' && performance.mark) performance.mark('bankshot:script');
// Read while the game's code still compiles: preInit runs as soon as game.js has run (its
// steps last pushed first).
Module['preInit'] = Module['preInit'] || [];
// Last: the page's drawing context, made now that nothing else waits on this thread.
Module['preInit'].push(function () {
  if (!Module['canvas'] || !Module['contextAttributes']) return;
  Module['canvas'].getContext('webgl', Module['contextAttributes']);
  if (performance.mark) performance.mark('bankshot:context');
});
// The page's AudioContext is the one the game's sound asks for first; later requests, or one
// made before the page had one, get their own.
Module['preInit'].push(function () {
  var made = Module['audioContext'];
  Module['audioContext'] = null;
  var Own = window.AudioContext || window.webkitAudioContext;
  if (!made || !Own) return;
  var Handed = function (options) {
    if (made && !options) {
      var c = made;
      made = null;
      Module['audioContextFromPage'] = c;
      return c;
    }
    return options ? new Own(options) : new Own();
  };
  Handed.prototype = Own.prototype;
  window.AudioContext = Handed;
});
Module['preInit'].push(function () {
  addRunDependency('bankshot-saved-game');
  Module['bankshotStore'].load(function () {
    if (performance.mark) performance.mark('bankshot:saved-game');
    removeRunDependency('bankshot-saved-game');
  });
});

// The atlas's pixels as the page fetched them (inflated, or still a zlib stream), where the
// game reads them; without them the game paints its sprites itself. They are written once
// the game's memory exists (preRun), and waited for before that.
Module['preInit'].push(function () {
  if (!Module['atlasPixels']) return;
  addRunDependency('bankshot-atlas');
  Module['atlasPixels'].then(function (bytes) {
    Module['atlasBytes'] = new Uint8Array(bytes);
  }).catch(function (err) {
    console.error('bankshot: the sprite atlas did not arrive (' + err + '); painting it instead');
  }).then(function () {
    if (performance.mark) performance.mark('bankshot:atlas-pixels');
    removeRunDependency('bankshot-atlas');
  });
});
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  if (!Module['atlasBytes']) return;
  FS.createPath('/', 'baked', true, true);
  FS.writeFile('/baked/atlas.pixels', Module['atlasBytes']);
  delete Module['atlasBytes'];
});

// Only the choices a player may make from a link, each checked for what it may hold: a scene
// by its name or number (never a file), a seed, a network answer. Anything else is left out
// with a line that says so, and the game starts without it.
(function () {
  var allowed = {
    scene: { flag: '--scene', ok: /^(?:[A-Za-z][A-Za-z0-9_]{0,63}|[0-9]{1,4})$/ },
    seed: { flag: '--seed', ok: /^[0-9]{1,19}$/ },
    network: { flag: '--network', ok: /^(?:none|carrier|local|auto)$/ },
    'debug-lines': { flag: '--debug-lines', ok: /^$/ },
  };
  var args = [];
  var query = new URLSearchParams(typeof location !== 'undefined' ? location.search : '');
  query.forEach(function (value, key) {
    var a = Object.prototype.hasOwnProperty.call(allowed, key) ? allowed[key] : null;
    if (!a) {
      console.warn('bankshot: page argument "' + key + '" is not one the game takes; left out');
    } else if (!a.ok.test(value)) {
      console.warn('bankshot: page argument ' + key + '=' + JSON.stringify(value) +
                   ' is not a value it takes; left out');
    } else {
      args.push(a.flag);
      if (value) args.push(value);
    }
  });
  // A shared level or a replay comes in the fragment, which no server ever sees. The game
  // reads it as untrusted text; here it need only look like one.
  var hash = typeof location !== 'undefined' ? location.hash : '';
  if (hash && hash !== '#') {
    if (/^#[LR][0-9]{1,4}\.[A-Za-z0-9_=-]{1,49152}$/.test(hash)) {
      args.push('--link', hash.slice(1));
    } else {
      console.warn('bankshot: the address\'s fragment is not a link of this game; left out');
    }
  }
  Module['arguments'] = args;
})();
