// Runs inside the game's module before anything starts: fetches what the
// game needs before its first frame (the stored settings, a replay script),
// puts it into the module's file system and passes it on as arguments.
// Also the page's test hooks (window.glintvale) and the back button.

Module['print'] = Module['print'] || function(text) { console.log(text); };
Module['printErr'] = Module['printErr'] || function(text) {
  // The engine writes everything to stderr; only warnings are warnings.
  if (/warning/.test(text)) console.warn(text); else console.log(text);
};

// The settings record: database "glintvale", object store "settings", key
// "settings.kv", the store's whole text. Resolves to null (and one warning)
// where IndexedDB cannot be used, or where the database of that name on this
// origin is not ours (no "settings" store: it is left alone); the game then
// keeps settings for the visit.
Module['glintvaleOpenStore'] = function() {
  return new Promise(function(resolve) {
    var warn = function(why) {
      GV.storeWarning('settings cannot be kept in this browser (' + why + '); this visit keeps its own');
      resolve(null);
    };
    var req;
    try {
      req = indexedDB.open('glintvale', 1);
    } catch (e) {
      warn(e && e.message ? e.message : 'no IndexedDB');
      return;
    }
    req.onupgradeneeded = function() { req.result.createObjectStore('settings'); };
    req.onsuccess = function() {
      var db = req.result;
      if (!db.objectStoreNames.contains('settings')) {
        db.close();
        warn('its database "glintvale" has no "settings" store: something else on this site made it');
        return;
      }
      // Another page deleting or upgrading the database (or the browser
      // clearing the site's data) closes this connection: the next write
      // opens it again.
      db.onversionchange = function() { db.close(); GV.lostDb(db); };
      db.onclose = function() { GV.lostDb(db); };
      GV.recovering = false;
      resolve(db);
    };
    // While the store comes back after it was closed under the game (the
    // browser may still be clearing it), a failed open is tried again later.
    var failed = function(why) {
      if (!GV.recovering) return warn(why);
      GV.db = null;
      GV.later();
      resolve(null);
    };
    req.onerror = function() { failed(GV.errorText(req.error, 'cannot open')); };
    req.onblocked = function() { failed('blocked'); };
  });
};

// The start waits for the settings record only so long: a browser whose
// store does not answer (WebKit, while a frozen earlier page of the tab
// still holds a write) starts the game with this visit's defaults, after one
// warning, and this visit then leaves the stored record alone.
var GLINTVALE_STORE_READ_LIMIT_MS = 3000;

function glintvaleReadStore() {
  var read = GV.openDb().then(function(db) {
    if (!db) return null;
    return new Promise(function(resolve) {
      var get;
      try {
        get = db.transaction('settings', 'readonly').objectStore('settings').get('settings.kv');
      } catch (e) {
        // Closed before the read could start (the site's data cleared): a first visit.
        resolve(null);
        return;
      }
      get.onsuccess = function() { resolve(typeof get.result === 'string' ? get.result : null); };
      get.onerror = function() { resolve(null); };
    });
  });
  var late = {};
  var limit = new Promise(function(resolve) { setTimeout(resolve, GLINTVALE_STORE_READ_LIMIT_MS, late); });
  return Promise.race([read, limit]).then(function(text) {
    if (text === late) {
      console.warn('glintvale: warning: settings cannot be read in time; this visit keeps its own');
      GV.db = Promise.resolve(null);
      return null;
    }
    GV.kept = text;
    return text;
  });
}

// ?replay=URL, same origin only: the script is input to the game, and the
// page fetches nothing from anywhere else.
function glintvaleReadReplay(params) {
  var wanted = params.get('replay');
  if (!wanted) return Promise.resolve(null);
  var url;
  try { url = new URL(wanted, document.baseURI); } catch (e) { url = null; }
  if (!url || url.origin !== location.origin) {
    return Promise.reject('replay refused: "' + wanted + '" is not on this page\'s origin');
  }
  return fetch(url.href, { credentials: 'same-origin' }).then(function(r) {
    if (!r.ok) throw 'replay: ' + url.pathname + ' answered ' + r.status;
    return r.text();
  });
}

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  addRunDependency('glintvale-start');
  var params = new URLSearchParams(location.search);
  Promise.all([glintvaleReadStore(), glintvaleReadReplay(params)]).then(function(got) {
    FS.mkdir('/store');
    FS.mkdir('/run');
    // Whatever is stored is handed over as it is: the game reads a damaged
    // record as defaults (and says so once).
    if (got[0] !== null) FS.writeFile('/store/settings.kv', got[0]);
    if (got[1] !== null) {
      FS.writeFile('/run/replay.txt', got[1]);
      arguments_.push('--replay', '/run/replay.txt');
    }
    var frames = params.get('frames');
    if (frames !== null) arguments_.push('--frames', frames);
    // Switches of the browser tests' own copy of the site (test-switches.js
    // is in no other); the address alone switches nothing.
    var extra = window['glintvaleTestArguments'];
    if (Array.isArray(extra)) extra.forEach(function(a) { arguments_.push(String(a)); });
    removeRunDependency('glintvale-start');
  }).catch(function(why) {
    console.error('glintvale: ' + why);
    Module['glintvaleFail'] && Module['glintvaleFail'](String(why));
  });
});

// The browser's back button is the device back key while the game is open:
// one extra history entry is kept on top, and going back from it is handed
// to the game instead of leaving the page. The entry is added on the first
// touch, as browsers pass over entries a page adds without one.
(function() {
  var GUARD = { glintvale: 'back' };
  var armed = false;
  var arm = function() {
    if (armed) return;
    armed = true;
    if (!(history.state && history.state.glintvale === 'back')) history.pushState(GUARD, '');
    window.removeEventListener('pointerdown', arm, true);
    window.removeEventListener('keydown', arm, true);
    window.removeEventListener('touchstart', arm, true);
  };
  window.addEventListener('pointerdown', arm, true);
  window.addEventListener('keydown', arm, true);
  window.addEventListener('touchstart', arm, true);
  window.addEventListener('popstate', function(e) {
    if (Module['glintvaleLeaving']) return;
    if (e.state && e.state.glintvale === 'back') return;
    history.pushState(GUARD, '');
    if (glintvaleRunning()) Module['_glintvale_back']();
  });
  Module['glintvaleLeave'] = function() {
    // The exit popup's yes: leave the game's page the way the player came.
    Module['glintvaleLeaving'] = true;
    if (history.state && history.state.glintvale === 'back') history.go(-2); else history.back();
  };
})();

// What tests (and curious parents) can ask the running game.
// The game's exports exist as names from the start but can be called only
// once its code has been instantiated and started.
function glintvaleRunning() { return runtimeInitialized && !ABORT; }

window.glintvale = {
  screen: function() { return glintvaleRunning() ? UTF8ToString(Module['_glintvale_screen']()) : 'none'; },
  frame: function() { return glintvaleRunning() ? Module['_glintvale_frame']() : 0; },
  finished: function() { return glintvaleRunning() ? Module['_glintvale_finished']() === 1 : false; },
  // A test's hold (its copy of the site only: ?hold_at=N): held() once the
  // game has stopped stepping, playOn(n) for n more frames, playOn(0) on.
  held: function() { return glintvaleRunning() ? Module['_glintvale_held']() === 1 : false; },
  playOn: function(n) { if (glintvaleRunning()) Module['_glintvale_play_on'](n || 0); },
  // The picture drawn again at once, whole; and the share of the picture
  // the last frame drew (1: whole; less: only where it changed).
  drawWhole: function() { if (glintvaleRunning()) Module['_glintvale_draw_whole'](); },
  redrawn: function() { return glintvaleRunning() ? Module['_glintvale_redrawn']() : 1; },
  storeWrites: function() { return Module['glintvaleStoreWrites'] || 0; },
  // Which art the page loaded ('1x' or '2x'), and the offline copy:
  // 'none', 'keeping', then 'kept' (or 'failed').
  content: function() { return Module['glintvaleContent']; },
  offline: function() { return Module['glintvaleOffline']; },
  // 'waiting' for the first touch, then the audio context's state; 'off'
  // where audio cannot start.
  audio: function() { return GV.failed ? 'off' : GV.ctx ? GV.ctx.state : 'waiting'; },
  // Playing means heard: a context that is not running plays nothing.
  musicPlaying: function() { return !!GV.music.source && !!GV.ctx && GV.ctx.state === 'running'; },
};
