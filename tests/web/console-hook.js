// Loaded before the page's own scripts where the browser's driver has no
// console log of its own (WebKitGTK over W3C WebDriver): keeps every console
// message and uncaught error for the tests to collect. With ?test_no_audio
// in the address it takes Web Audio away, as a browser without it would.
'use strict';
(() => {
  const kept = [];
  window.__glintvaleConsole = kept;
  const text = (args) => args.map((a) => (typeof a === 'string' ? a : (() => {
    try { return a instanceof Error ? String(a) : JSON.stringify(a); } catch { return String(a); }
  })())).join(' ');
  for (const [name, type] of [['log', 'log'], ['info', 'info'], ['debug', 'debug'], ['warn', 'warning'], ['error', 'error']]) {
    const original = console[name].bind(console);
    console[name] = (...args) => { kept.push({ type, text: text(args) }); original(...args); };
  }
  window.addEventListener('error', (e) => kept.push({ type: 'error', text: String(e.error || e.message) }));
  window.addEventListener('unhandledrejection', (e) => kept.push({ type: 'error', text: String(e.reason) }));
  if (/[?&]test_no_audio(&|$)/.test(location.search)) {
    delete window.AudioContext;
    delete window.webkitAudioContext;
  }
})();
