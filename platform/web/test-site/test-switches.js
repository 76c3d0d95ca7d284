// Only in the browser tests' copy of the site (build/web/test-site/), never
// in the shipped one: lets a test's address switch the grown-ups' check
// off, as the desktop's --no-parental-gate does, and hold the game after a
// frame (hold_at=N, then window.glintvale.playOn), so a test waits for a
// state instead of racing the clock.
(function() {
  'use strict';
  var params = new URLSearchParams(location.search);
  var args = [];
  if (params.get('parental_gate') === 'off') args.push('--no-parental-gate');
  if (/^[0-9]+$/.test(params.get('hold_at') || '')) args.push('--hold-at', params.get('hold_at'));
  window.glintvaleTestArguments = args;
})();
