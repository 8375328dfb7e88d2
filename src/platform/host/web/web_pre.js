// Before the game starts: the saved game back from IndexedDB, and the page's query as
// play arguments.
if (typeof performance !== 'undefined' && performance.mark) performance.mark('bankshot:script');
// Read while the game's code still compiles: preInit runs as soon as game.js has run.
Module['preInit'] = Module['preInit'] || [];
Module['preInit'].push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('bankshot-saved-game');
  FS.syncfs(true, function (err) {
    if (err) console.error('bankshot: reading the saved game from IndexedDB failed: ' + err);
    if (performance.mark) performance.mark('bankshot:saved-game');
    removeRunDependency('bankshot-saved-game');
  });
});

// Only the choices a player may make from a link; nothing that names a file.
(function () {
  var allowed = { scene: '--scene', seed: '--seed', network: '--network' };
  var args = [];
  var query = new URLSearchParams(typeof location !== 'undefined' ? location.search : '');
  query.forEach(function (value, key) {
    if (allowed[key]) args.push(allowed[key], value);
    else if (key === 'debug-lines') args.push('--debug-lines');
  });
  Module['arguments'] = args;
})();
