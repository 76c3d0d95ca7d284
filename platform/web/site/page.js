// The game's page: lays the canvas out at the game's shape, shows how far
// the download has come, and keeps an offline copy through the service
// worker. The game itself is glintvale.<hash>.js; its content comes in
// packages named after their bytes (see "The content" below).
(function() {
  'use strict';
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  var message = document.getElementById('message');
  var safe = document.getElementById('safe');

  // The game is drawn for a phone-shaped 3:5 portrait screen. It fills as
  // much of the window as that shape allows inside the screen's safe area
  // (clear of a notch, rounded corners and a home indicator); the rest is
  // the border. The drawing buffer has the screen's own pixels, so it is
  // sharp on high-DPI.
  var ASPECT = 3 / 5;
  function layout() {
    var inset = getComputedStyle(safe);
    var top = parseFloat(inset.paddingTop) || 0, right = parseFloat(inset.paddingRight) || 0;
    var bottom = parseFloat(inset.paddingBottom) || 0, left = parseFloat(inset.paddingLeft) || 0;
    var W = Math.max(1, window.innerWidth - left - right), H = Math.max(1, window.innerHeight - top - bottom);
    var w = Math.min(W, H * ASPECT), h = w / ASPECT;
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    canvas.style.left = left + (W - w) / 2 + 'px';
    canvas.style.top = top + (H - h) / 2 + 'px';
    var dpr = window.devicePixelRatio || 1;
    // Setting a canvas's size, even to the size it has, clears its drawing
    // buffer: only a new size is set, which the game then draws again at
    // once; a resize that leaves it as it was keeps the picture.
    var pw = Math.max(1, Math.round(w * dpr)), ph = Math.max(1, Math.round(h * dpr));
    if (canvas.width !== pw) canvas.width = pw;
    if (canvas.height !== ph) canvas.height = ph;
  }
  layout();
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);
  // No long-press menu or double-tap zoom on the game.
  canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });
  document.addEventListener('gesturestart', function(e) { e.preventDefault(); });
  document.addEventListener('dblclick', function(e) { e.preventDefault(); });

  // This build: the page (index.html) and page.js each name it. The two
  // differ only when a new build landed on the server between them.
  var BUILD = '@GLINTVALE_BUILD@';
  var version = document.querySelector('meta[name="glintvale-version"]').content;
  var pageBuild = document.querySelector('meta[name="glintvale-build"]').content;
  var site = JSON.parse(document.getElementById('glintvale-packages').textContent);
  var started = false;
  var drawn = false;

  function fail(text) {
    loading.classList.remove('gone');
    document.getElementById('bar').style.display = 'none';
    document.getElementById('sparkle').style.animation = 'none';
    message.textContent = 'Sorry, the game cannot start: ' + text;
  }

  // A file of this build that cannot be loaded before the game draws: when
  // the server has another build by now (its worker names it), the page
  // loads that one, once; otherwise the game cannot start.
  var RELOADED = 'glintvale-reloaded-for';
  var troubled = false;
  function trouble(what) {
    if (troubled || drawn) return;
    troubled = true;
    fetch('sw.js', { cache: 'no-store' }).then(function(r) {
      if (!r.ok) throw new Error('sw.js answered ' + r.status);
      return r.text();
    }).then(function(text) {
      var m = /^const VERSION = '([0-9a-f]+)';$/m.exec(text);
      var there = m ? m[1] : null;
      if (!there || there === version) return fail(what);
      newBuild(there, what);
    }, function() { fail(what); });
  }
  function newBuild(there, what) {
    var tried = null;
    try { tried = sessionStorage.getItem(RELOADED); } catch (e) { /* no session storage */ }
    if (tried === there) return fail(what);
    try { sessionStorage.setItem(RELOADED, there); } catch (e) { /* reloads once all the same */ }
    console.warn('glintvale: warning: a new version of the game is on the server (' + what + '); loading it');
    message.textContent = 'Getting the new version of the house…';
    // The new build's worker is installed (its copy whole) before the page
    // loads again, so the page that comes is the new build's, whole, and
    // not the old worker's copy.
    var reload = function() { location.reload(); };
    var sw = navigator.serviceWorker;
    if (!sw) return reload();
    sw.getRegistration().then(function(reg) {
      if (!reg) return reload();
      return reg.update().then(function() {
        var next = reg.installing || reg.waiting;
        if (!next || next.state === 'activated') return reload();
        next.addEventListener('statechange', function() {
          if (next.state === 'activated' || next.state === 'redundant') reload();
        });
      });
    }).catch(reload);
  }
  // The content package's loader reports a missing file only by throwing.
  window.addEventListener('error', function(e) {
    var text = String((e && e.message) || '');
    var script = e.target && e.target.tagName === 'SCRIPT' ? e.target : null;
    if (script && script.dataset.optional) return;
    if (script) trouble(script.src.replace(/^.*\//, '') + ' cannot be loaded');
    else if (/ : https?:/.test(text)) trouble(text);
  }, true);

  window.Module = {
    canvas: canvas,
    // glintvale.js finds its WebAssembly by this build's name for it.
    locateFile: function(path, dir) { return path === 'glintvale.wasm' ? dir + site.code.wasm : dir + path; },
    // The content package reports "Downloading data... (done/total)".
    setStatus: function(text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (m && Number(m[2]) > 0) fill.style.width = Math.round(100 * Number(m[1]) / Number(m[2])) + '%';
    },
    glintvaleFirstFrame: function() {
      drawn = true;
      window.glintvale.firstFrameMs = performance.now();
      fill.style.width = '100%';
      loading.classList.add('gone');
      afterFirstFrame();
    },
    glintvaleFail: fail,
    onAbort: function(what) { if (drawn) fail(String(what)); else trouble(String(what)); },
  };

  // The content comes in packages the build names after their contents
  // (the JSON in the page): "start" (the first screens' art at this
  // density, the font, the effects) loads with the code; after the first
  // frame the rest follows one part at a time, likeliest first, a room the
  // player tapped before the others. Only one density's art is loaded: the
  // 2x art where the canvas has the pixels for it, by the desktop's rule
  // (taller than 1.5 times the 1x picture's 1280 pixels). A dense visit
  // whose canvas shrinks below that (a phone turned) loads the 1x art too,
  // and the game draws it once it has all of it.
  var DENSE_ABOVE = 1.5 * 1280;
  var density = canvas.height > DENSE_ABOVE ? '2x' : '1x';
  Module.glintvaleContent = density;
  var got = {};         // package name: its files are in /assets
  var both = false;     // a dense visit that needs the 1x art too
  var queue = site.order.slice();
  var fetching = null;  // the part on its way
  var started = false;
  var parts = ['start'].concat(site.order);
  // The packages part `p` is in, for this visit.
  function packagesOf(p) {
    if (site.packages[p]) return [p];
    return both ? [p + '-2x', p + '-1x'] : [p + '-' + density];
  }
  function here(p) { return packagesOf(p).every(function(n) { return got[n]; }); }
  // Called by each package's script once its files are in /assets.
  Module.glintvalePackageArrived = function(name) {
    got[name] = true;
    // (The game's exports can be called only once it runs; before, it
    // finds the package there when it asks.)
    if (Module['calledRun']) Module._glintvale_content_arrived();
    if (fetching && here(fetching)) {
      fetching = null;
      next();
    }
  };
  Module.glintvaleContentReady = function(p) {
    return here(p) && (site.needs[p] || []).every(here);
  };
  // Whether the game may draw the 1x art: all of it that this visit has at 2x.
  Module.glintvaleHas1x = function() {
    return density === '1x' || (both && parts.every(function(p) { return !got[p + '-2x'] || got[p + '-1x']; }));
  };
  Module.glintvaleContentWanted = function(p) {
    [p].concat(site.needs[p] || []).forEach(function(n) {
      var at = queue.indexOf(n);
      if (at >= 0) queue.splice(at, 1);
      if (!here(n) && fetching !== n) queue.unshift(n);
    });
  };
  function request(p, failed) {
    packagesOf(p).forEach(function(n) {
      if (!got[n] && site.packages[n]) insert(site.packages[n].js, failed);
    });
  }
  function next() {
    if (!started || fetching) return;
    var p = queue.shift();
    if (p === undefined) {
      // Everything this visit needs is here: now the offline copy.
      keepOffline();
      return;
    }
    fetching = p;
    request(p, function() {
      // Not to be had (offline, with this package never kept): the rest
      // still comes, and this room's tile stays coming.
      fetching = null;
      next();
    });
  }
  function afterFirstFrame() {
    started = true;
    next();
  }
  window.addEventListener('resize', function() {
    if (density !== '2x' || both || canvas.height > DENSE_ABOVE || !site.packages['start-1x']) return;
    both = true;
    parts.forEach(function(p) {
      if (p === 'start' || got[p + '-2x'] || fetching === p) request(p);
    });
  });
  function load() {
    // A replay means the same frames on every run: the whole visit's
    // content is there before its first frame.
    if (new URLSearchParams(location.search).has('replay')) {
      queue.splice(0).forEach(function(p) { request(p); });
    }
    request('start', function() {
      if (density === '2x' && site.packages['start-1x']) {
        // Offline without a kept 2x package: the 1x art draws instead.
        density = Module.glintvaleContent = '1x';
        request('start');
      }
    });
    insert(site.code.js);
  }
  function insert(src, failed) {
    var el = document.createElement('script');
    el.src = src;
    el.async = false;
    if (failed) {
      // Its failure is handled here (a room stays coming; the 1x art
      // instead of the 2x offline), not as a broken build.
      el.dataset.optional = '1';
      el.onerror = failed;
    }
    document.body.appendChild(el);
  }

  // The offline copy is what this visit downloaded. The worker is there
  // before the content is asked for, so the page's requests pass through it
  // and it keeps each answer as it passes (a worker's own request does not
  // reach the page's cache in every engine: WebKit's downloads again). Once
  // the game draws, the worker is told which files the page loaded, and
  // keeps the rest.
  Module.glintvaleOffline = 'none';
  function keepOffline() {
    if (!navigator.serviceWorker) return;
    navigator.serviceWorker.ready.then(function(reg) {
      var loaded = performance.getEntriesByType('resource').map(function(e) { return e.name; });
      loaded.push(location.href);
      var channel = new MessageChannel();
      channel.port1.onmessage = function(e) {
        var answer = e.data || {};
        Module.glintvaleOffline = answer.state;
        if (answer.state === 'failed') {
          console.warn('glintvale: warning: the game cannot be kept for offline play: ' + answer.why +
            '; it plays on, and the next visit tries again');
        }
      };
      Module.glintvaleOffline = 'keeping';
      reg.active.postMessage({ keep: loaded, version: version }, [channel.port2]);
    });
  }
  var start = function() {
    if (started) return;
    started = true;
    load();
  };
  if (pageBuild !== BUILD) {
    // index.html and page.js of two builds: neither is loaded further.
    newBuild(pageBuild + '/' + BUILD, 'the page and page.js are of two builds');
  } else if ('serviceWorker' in navigator && window.isSecureContext) {
    var sw = navigator.serviceWorker;
    // A first visit waits for its worker to take the page (at most 3 s:
    // the game starts anyway, and only its copy costs a second download).
    var returning = !!sw.controller;
    if (returning) start();
    else {
      sw.addEventListener('controllerchange', start);
      setTimeout(start, 3000);
    }
    sw.register('sw.js').then(function(reg) {
      // Every visit asks the server for a new build (not every browser
      // checks by itself on a visit the worker answers): the worker of a
      // new one installs now and takes over, and the next visit runs it.
      if (returning) reg.update().catch(function() { /* offline: the kept build runs */ });
    }, function(e) {
      console.warn('glintvale: warning: no offline copy: ' + (e && e.message ? e.message : e));
      start();
    });
  } else {
    load();
  }
})();
