// The game's page: lays the canvas out at the game's shape, shows how far
// the download has come, and keeps an offline copy through the service
// worker. The game itself is glintvale.js; its content is content.js (and
// content-2x.js on dense screens).
(function() {
  'use strict';
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  var message = document.getElementById('message');
  var privacy = document.getElementById('privacy');

  // The game is drawn for a phone-shaped 3:5 portrait screen. It fills as
  // much of the window as that shape allows; the rest is the border. The
  // drawing buffer has the screen's own pixels, so it is sharp on high-DPI.
  var ASPECT = 3 / 5;
  function layout() {
    var W = window.innerWidth, H = window.innerHeight;
    var w = Math.min(W, H * ASPECT), h = w / ASPECT;
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    canvas.style.left = (W - w) / 2 + 'px';
    canvas.style.top = (H - h) / 2 + 'px';
    var dpr = window.devicePixelRatio || 1;
    canvas.width = Math.max(1, Math.round(w * dpr));
    canvas.height = Math.max(1, Math.round(h * dpr));
  }
  layout();
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);
  // No long-press menu or double-tap zoom on the game.
  canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });
  document.addEventListener('gesturestart', function(e) { e.preventDefault(); });
  document.addEventListener('dblclick', function(e) { e.preventDefault(); });

  function fail(text) {
    loading.classList.remove('gone');
    document.getElementById('bar').style.display = 'none';
    document.getElementById('sparkle').style.animation = 'none';
    message.textContent = 'Sorry, the game cannot start: ' + text;
  }

  window.Module = {
    canvas: canvas,
    // The content package reports "Downloading data... (done/total)".
    setStatus: function(text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (m && Number(m[2]) > 0) fill.style.width = Math.round(100 * Number(m[1]) / Number(m[2])) + '%';
    },
    glintvaleFirstFrame: function() {
      window.glintvale.firstFrameMs = performance.now();
      fill.style.width = '100%';
      loading.classList.add('gone');
      privacy.style.display = 'none';  // the main screen has its own button
      keepOffline();
    },
    glintvaleFail: fail,
    onAbort: function(what) { fail(String(what)); },
  };

  // The content: the 1x package always, the 2x art only where the canvas
  // has the pixels for it, by the desktop's rule (taller than 1.5 times the
  // 1x picture's 1280 pixels). Scripts inserted with async off run in order.
  var DENSE_ABOVE = 1.5 * 1280;
  Module.glintvaleContent = canvas.height > DENSE_ABOVE ? '2x' : '1x';
  var scripts = ['content.js'];
  if (Module.glintvaleContent === '2x') scripts.push('content-2x.js');
  scripts.push('glintvale.js');
  function load() {
    scripts.forEach(insert);
  }
  function insert(src) {
    var el = document.createElement('script');
    el.src = src;
    el.async = false;
    if (src === 'content-2x.js') {
      // Offline without a kept 2x package: the 1x art draws instead.
      el.onerror = function() { Module.glintvaleContent = '1x'; };
    }
    document.body.appendChild(el);
  }

  // The offline copy is what this visit downloaded. The worker is there
  // before the content is asked for, so the page's requests pass through it
  // and it keeps each answer as it passes (a worker's own request does not
  // reach the page's cache in every engine: WebKit's downloads again). Once
  // the game draws, the worker is told which files the page loaded, and
  // keeps the rest.
  var version = document.querySelector('meta[name="glintvale-version"]').content;
  Module.glintvaleOffline = 'none';
  function keepOffline() {
    if (!navigator.serviceWorker) return;
    navigator.serviceWorker.ready.then(function(reg) {
      var loaded = performance.getEntriesByType('resource').map(function(e) { return e.name; });
      loaded.push(location.href);
      var channel = new MessageChannel();
      channel.port1.onmessage = function(e) { Module.glintvaleOffline = e.data; };
      Module.glintvaleOffline = 'keeping';
      reg.active.postMessage({ keep: loaded, version: version }, [channel.port2]);
    });
  }
  if ('serviceWorker' in navigator && window.isSecureContext) {
    var sw = navigator.serviceWorker;
    // A first visit waits for its worker to take the page (at most 3 s:
    // the game starts anyway, and only its copy costs a second download).
    var started = false;
    var start = function() {
      if (started) return;
      started = true;
      load();
    };
    if (sw.controller) start();
    else {
      sw.addEventListener('controllerchange', start);
      setTimeout(start, 3000);
    }
    sw.register('sw.js').catch(function(e) {
      console.warn('glintvale: warning: no offline copy: ' + (e && e.message ? e.message : e));
      start();
    });
  } else {
    load();
  }
})();
