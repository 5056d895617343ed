// The page's side of the game, run before it starts: the saved-data folder on the browser's
// lasting storage (IndexedDB), sound after the first touch, and window.redhood for tests and
// curious players.

// The saved data lives in /saved. A few of the game's options can come from the page's address
// for the curious and for benchmarks: ?autoplay&seed=1&level=5&mode=hard&verbose.
Module['arguments'] = Module['arguments'] || (function () {
  var args = ['--data-dir', '/saved'];
  var allowed = { autoplay: false, verbose: false, seed: true, level: true, mode: true };
  new URLSearchParams(location.search).forEach(function (value, key) {
    if (!(key in allowed)) return;
    args.push('--' + key);
    if (allowed[key]) args.push(value);
  });
  return args;
})();
Module['preRun'] = [].concat(Module['preRun'] || []);
Module['postRun'] = [].concat(Module['postRun'] || []);

(function () {
  var storageError = null;
  var copying = false, again = false, waiting = [];

  // The saved settings are read from lasting storage before the game opens them.
  Module['preRun'].push(function () {
    FS.mkdir('/saved');
    FS.mount(IDBFS, {}, '/saved');
    addRunDependency('saved-data');
    FS.syncfs(true, function (err) {
      if (err) storageError = 'cannot read the saved data: ' + (err.message || err);
      removeRunDependency('saved-data');
    });
  });

  function notKept(why) {
    console.warn('redhood: ' + why);
    Module.ccall('redhood_storage_not_kept', null, ['string'], [why]);
  }

  Module['postRun'].push(function () {
    if (storageError) notKept(storageError);
  });

  // After each saved write: the whole folder is copied on; writes while a copy runs are copied
  // by one more after it.
  Module['keepSavedFiles'] = function () {
    if (copying) {
      again = true;
      return;
    }
    copying = true;
    FS.syncfs(false, function (err) {
      copying = false;
      if (err) notKept('cannot write the saved data: ' + (err.message || err));
      if (again) {
        again = false;
        Module['keepSavedFiles']();
        return;
      }
      var done = waiting;
      waiting = [];
      done.forEach(function (w) { err ? w.reject(err) : w.resolve(); });
    });
  };

  // A hidden page may never come back (the tab closed, the phone's browser stopped).
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden' && Module['calledRun']) Module['keepSavedFiles']();
  });

  // Browsers let a page make sound only after a gesture.
  function startSound() {
    var sdl = Module['SDL2'];
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
  }
  ['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
    document.addEventListener(type, startSound, true);
  });

  // Touches play the game: no scrolling, zooming, or mouse events made up from them.
  var canvas = Module['canvas'];
  if (canvas) {
    ['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function (type) {
      canvas.addEventListener(type, function (e) { e.preventDefault(); }, { passive: false });
    });
  }

  window['redhood'] = {
    /// The game's state, as the automation dump describes it.
    dump: function () {
      return JSON.parse(UTF8ToString(Module['_redhood_dump']()));
    },
    /// Runs one script command on the page's clock; a refused line throws its error.
    run: function (line) {
      var error = Module.ccall('redhood_run', 'string', ['string'], [String(line)]);
      if (error) throw new Error(error);
    },
    /// Resolves once every write so far is in lasting storage.
    saved: function () {
      if (!copying && !again) return Promise.resolve();
      return new Promise(function (resolve, reject) { waiting.push({ resolve: resolve, reject: reject }); });
    },
    /// Whether the game is running (its first frame has been asked for).
    ready: function () { return !!Module['calledRun']; }
  };
})();
