// The page's side of the web host: Web Audio, the settings kept in
// IndexedDB, opening pages, the back button and leaving the game.
// Linked into the game with --js-library; C++ declares these extern "C".

mergeInto(LibraryManager.library, {
  $GV: {
    ctx: null,         // the AudioContext, made on the first touch
    failed: false,     // audio cannot start: the game plays silently
    bytes: {},         // sound name -> encoded bytes, until decoded
    decoded: {},       // sound name -> Promise of an AudioBuffer (null: undecodable)
    music: { name: null, loop: true, volume: 1, paused: false, source: null,
             gain: null, startedAt: 0, offset: 0, buffer: null, token: 0 },
    effects: {},       // id -> source node
    nextEffect: 1,

    // One warning for the whole run: after it the game is silent.
    cannotStart: function(why) {
      if (GV.failed) return;
      GV.failed = true;
      GV.warnSilent(why);
    },
    warned: false,
    warnSilent: function(why) {
      if (GV.warned) return;
      GV.warned = true;
      console.warn('glintvale: sound is off: audio cannot start in this browser (' + why + ')');
    },
    // A context can be made and still never run (no sound device, no sound
    // server): said once; the music counts as playing only while it runs,
    // and a later touch tries again.
    STUCK_AFTER_MS: 2000,
    watching: false,
    watch: function() {
      if (GV.watching || GV.warned) return;
      GV.watching = true;
      setTimeout(function() {
        GV.watching = false;
        if (GV.ctx && GV.ctx.state !== 'running' && !document.hidden) {
          GV.warnSilent('the audio context stays ' + GV.ctx.state);
        }
      }, GV.STUCK_AFTER_MS);
    },

    // Browsers start audio only from a touch, click or key.
    unlock: function() {
      if (GV.failed) return;
      if (!GV.ctx) {
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) { GV.cannotStart('no Web Audio'); return; }
        try {
          GV.ctx = new Context();
        } catch (e) {
          GV.cannotStart(e && e.message ? e.message : String(e));
          return;
        }
        GV.music.gain = GV.ctx.createGain();
        GV.music.gain.gain.value = GV.music.volume;
        GV.music.gain.connect(GV.ctx.destination);
        if (GV.music.name && !GV.music.paused) GV.startMusic();
      }
      if (GV.ctx.state === 'suspended' && !document.hidden) {
        var p = GV.ctx.resume();
        if (p && p.catch) p.catch(function(e) { GV.cannotStart(e && e.message ? e.message : String(e)); });
      }
      if (GV.ctx.state !== 'running' && !document.hidden) GV.watch();
    },

    buffer: function(name) {
      if (!GV.ctx) return Promise.resolve(null);
      if (!GV.decoded[name]) {
        var bytes = GV.bytes[name];
        if (!bytes) return Promise.resolve(null);
        GV.decoded[name] = new Promise(function(resolve) {
          // The callback form also works on older Safari.
          GV.ctx.decodeAudioData(bytes.buffer.slice(0), function(b) {
            delete GV.bytes[name];
            resolve(b);
          }, function() {
            console.warn('glintvale: warning: sound "' + name + '" cannot be decoded');
            resolve(null);
          });
        });
      }
      return GV.decoded[name];
    },

    startMusic: function() {
      var m = GV.music;
      GV.stopMusicSource();
      var token = ++m.token;
      GV.buffer(m.name).then(function(b) {
        if (!b || token !== m.token || m.paused || !GV.ctx) return;
        var s = GV.ctx.createBufferSource();
        s.buffer = b;
        s.loop = m.loop;
        s.connect(m.gain);
        var at = m.offset % b.duration;
        s.start(0, at);
        m.source = s;
        m.buffer = b;
        m.startedAt = GV.ctx.currentTime - at;
      });
    },

    stopMusicSource: function() {
      var m = GV.music;
      if (m.source) {
        try { m.source.stop(); } catch (e) {}
        m.source.disconnect();
        m.source = null;
      }
    },

    // Settings live in one IndexedDB record: a put is all or nothing, so a
    // visit reads the last whole write, never part of one.
    db: null,
    kept: null,        // the record's text as last read or written
    writing: null,     // the text of the write in flight
    last: null,        // the text the game last asked to keep
    recovering: false, // opening the store again after it was closed under the game
    openDb: function() {
      if (!GV.db) GV.db = Module['glintvaleOpenStore']();
      return GV.db;
    },
    // One warning of each kind for the whole visit.
    storeWarned: {},
    storeWarning: function(text, kind) {
      kind = kind || text;
      if (GV.storeWarned[kind]) return;
      GV.storeWarned[kind] = true;
      console.warn('glintvale: warning: ' + text);
    },
    errorText: function(e, otherwise) {
      if (!e) return otherwise;
      return e.message ? (e.name ? e.name + ': ' + e.message : e.message) : e.name || otherwise;
    },
    // The connection is gone (the site's data cleared, the database deleted
    // by another page): the record may be gone with it, so the last
    // settings are written again, on a connection opened afresh.
    lostDb: function(db) {
      if (!GV.db) return;
      GV.db.then(function(open) {
        if (open !== db) return;
        GV.db = null;
        GV.kept = null;
        GV.recovering = true;
        GV.storeWarning('the browser closed the settings store during the visit (its data cleared?); ' +
          'the settings are written again', 'lost');
        GV.later(0);
      });
    },
    // A write that failed is tried again, later and later (at most once a
    // minute), until one succeeds; any later flush tries at once.
    retryMs: 1000,
    retryTimer: null,
    later: function(ms) {
      if (GV.retryTimer !== null) return;
      GV.retryTimer = setTimeout(function() {
        GV.retryTimer = null;
        if (GV.last !== null && GV.last !== GV.kept) GV.save(GV.last);
      }, ms === undefined ? GV.retryMs : ms);
      if (ms === undefined) GV.retryMs = Math.min(2 * GV.retryMs, 60000);
    },
    counted: function() { Module['glintvaleStoreWrites'] = (Module['glintvaleStoreWrites'] || 0) + 1; },
    save: function(t) {
      GV.last = t;
      // What the record already holds is not written again: a hidden page's
      // flush then leaves no write in flight when the browser freezes the
      // page, which would hold up the next page's read of the record.
      if (t === GV.writing) return;
      if (GV.writing === null && t === GV.kept) { GV.counted(); return; }
      GV.writing = t;
      GV.openDb().then(function(db) {
        if (!db) { GV.writing = null; return; }
        var tx;
        try {
          tx = db.transaction('settings', 'readwrite');
          tx.objectStore('settings').put(t, 'settings.kv');
        } catch (e) {
          // InvalidStateError: the connection closed under us.
          if (GV.writing === t) GV.writing = null;
          GV.lostDb(db);
          return;
        }
        var done = false;
        tx.oncomplete = function() {
          if (GV.writing === t) GV.writing = null;
          GV.kept = t;
          GV.retryMs = 1000;
          GV.counted();
          if (GV.last !== t && GV.writing === null) GV.save(GV.last);
        };
        tx.onerror = tx.onabort = function() {
          if (done) return;
          done = true;
          if (GV.writing === t) GV.writing = null;
          GV.kept = null;
          var e = tx.error;
          if (e && e.name === 'QuotaExceededError') {
            GV.storeWarning('settings cannot be kept just now: the browser\'s storage is full (QuotaExceededError); ' +
              'this visit keeps its own and writes them again when there is room', 'full');
          } else {
            GV.storeWarning('settings cannot be kept in this browser: ' + GV.errorText(e, 'the write was aborted') +
              '; this visit keeps its own and writes them again', 'write');
          }
          GV.later();
        };
      });
    },
  },

  glintvale_audio_install__deps: ['$GV'],
  glintvale_audio_install: function() {
    var events = ['touchstart', 'touchend', 'mousedown', 'keydown', 'pointerdown'];
    var onGesture = function() {
      GV.unlock();
      if (GV.failed || (GV.ctx && GV.ctx.state === 'running')) {
        events.forEach(function(e) { window.removeEventListener(e, onGesture, true); });
      }
    };
    events.forEach(function(e) { window.addEventListener(e, onGesture, true); });
    // A hidden page makes no sound and costs no battery.
    document.addEventListener('visibilitychange', function() {
      if (!GV.ctx) return;
      if (document.hidden) GV.ctx.suspend();
      else GV.ctx.resume();
    });
  },

  glintvale_audio_load__deps: ['$GV'],
  glintvale_audio_load: function(name, bytes, size) {
    GV.bytes[UTF8ToString(name)] = HEAPU8.slice(bytes, bytes + size);
  },

  glintvale_audio_music__deps: ['$GV'],
  glintvale_audio_music: function(name, loop) {
    var m = GV.music;
    m.name = UTF8ToString(name);
    m.loop = !!loop;
    m.paused = false;
    m.offset = 0;
    if (GV.ctx) GV.startMusic();
  },

  glintvale_audio_music_pause__deps: ['$GV'],
  glintvale_audio_music_pause: function() {
    var m = GV.music;
    if (m.paused) return;
    m.paused = true;
    m.token++;
    if (m.source && GV.ctx) m.offset = GV.ctx.currentTime - m.startedAt;
    GV.stopMusicSource();
  },

  glintvale_audio_music_resume__deps: ['$GV'],
  glintvale_audio_music_resume: function() {
    var m = GV.music;
    if (!m.paused) return;
    m.paused = false;
    if (GV.ctx && m.name) GV.startMusic();
  },

  glintvale_audio_music_stop__deps: ['$GV'],
  glintvale_audio_music_stop: function() {
    GV.music.name = null;
    GV.music.token++;
    GV.stopMusicSource();
  },

  glintvale_audio_music_volume__deps: ['$GV'],
  glintvale_audio_music_volume: function(v) {
    GV.music.volume = v;
    if (GV.music.gain) GV.music.gain.gain.value = v;
  },

  glintvale_audio_effect__deps: ['$GV'],
  glintvale_audio_effect: function(name, loop, pan, gain) {
    // Before the first touch nothing could be heard: the effect is dropped.
    if (!GV.ctx || GV.failed) return 0;
    var id = GV.nextEffect++;
    var n = UTF8ToString(name);
    GV.buffer(n).then(function(b) {
      if (!b || !GV.ctx) return;
      var s = GV.ctx.createBufferSource();
      s.buffer = b;
      s.loop = !!loop;
      var g = GV.ctx.createGain();
      g.gain.value = gain;
      var out = g;
      if (pan !== 0 && GV.ctx.createStereoPanner) {
        var p = GV.ctx.createStereoPanner();
        p.pan.value = pan;
        g.connect(p);
        out = p;
      }
      s.connect(g);
      out.connect(GV.ctx.destination);
      s.onended = function() { delete GV.effects[id]; };
      GV.effects[id] = s;
      s.start();
    });
    return id;
  },

  glintvale_audio_stop_effects__deps: ['$GV'],
  glintvale_audio_stop_effects: function() {
    Object.keys(GV.effects).forEach(function(id) {
      try { GV.effects[id].stop(); } catch (e) {}
    });
    GV.effects = {};
  },

  glintvale_store_save__deps: ['$GV'],
  glintvale_store_save: function(text) {
    GV.save(UTF8ToString(text));
  },

  glintvale_open_url: function(url) {
    var u;
    try { u = new URL(UTF8ToString(url), document.baseURI); } catch (e) { return 0; }
    if (u.protocol !== 'https:' && u.protocol !== 'http:') return 0;
    window.open(u.href, '_blank', 'noopener');
    return 1;
  },

  glintvale_alert: function(message, title) {
    var text = UTF8ToString(title) + '\n\n' + UTF8ToString(message);
    setTimeout(function() { window.alert(text); }, 0);
  },

  // The rooms' content arrives after the first frame (page.js): which part
  // is here, and which one the player asked for.
  glintvale_content_ready: function(part) {
    var ready = Module['glintvaleContentReady'];
    return !ready || ready(UTF8ToString(part)) ? 1 : 0;
  },

  // A dense visit loads the 1x art only once its canvas shrank; the game
  // draws it once all of it is here.
  glintvale_has_1x: function() {
    var has = Module['glintvaleHas1x'];
    return !has || has() ? 1 : 0;
  },

  glintvale_content_want: function(part) {
    if (Module['glintvaleContentWanted']) Module['glintvaleContentWanted'](UTF8ToString(part));
  },

  glintvale_canvas_rect: function(out) {
    var r = Module['canvas'].getBoundingClientRect();
    HEAPF32[(out >> 2) + 0] = r.left;
    HEAPF32[(out >> 2) + 1] = r.top;
    HEAPF32[(out >> 2) + 2] = r.width;
    HEAPF32[(out >> 2) + 3] = r.height;
  },

  glintvale_first_frame: function() {
    Module['glintvaleFirstFrame'] && Module['glintvaleFirstFrame']();
  },

  glintvale_fail: function(message) {
    Module['glintvaleFail'] && Module['glintvaleFail'](UTF8ToString(message));
  },

  glintvale_leave: function() {
    Module['glintvaleLeave'] && Module['glintvaleLeave']();
  },
});
