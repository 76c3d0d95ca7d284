// The game's page: lays the canvas out at the game's shape, shows how far
// the download has come, and keeps an offline copy through the service
// worker. The game itself is glintvale.js; its content is content.js.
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
    },
    glintvaleFail: fail,
    onAbort: function(what) { fail(String(what)); },
  };

  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', function() {
      navigator.serviceWorker.register('sw.js').catch(function(e) {
        console.warn('glintvale: warning: no offline copy: ' + (e && e.message ? e.message : e));
      });
    });
  }
})();
