// Only in the browser tests' copy of the site (build/web/test-site/), never
// in the shipped one: lets a test's address switch the grown-ups' check
// off, as the desktop's --no-parental-gate does, and hold the game after a
// frame (hold_at=N, then window.glintvale.playOn), so a test waits for a
// state instead of racing the clock; and draw every animation frame that
// steps (always_draw=1), as the loop did before it skipped still pictures,
// for the idle bench's "before" figure (bench/web/idle.js); and draw every
// picture whole (whole_frames=1), as before only what changed was drawn.
(function() {
  'use strict';
  var params = new URLSearchParams(location.search);
  var args = [];
  if (params.get('parental_gate') === 'off') args.push('--no-parental-gate');
  if (/^[0-9]+$/.test(params.get('hold_at') || '')) args.push('--hold-at', params.get('hold_at'));
  if (params.get('always_draw') === '1') args.push('--always-draw');
  if (params.get('whole_frames') === '1') args.push('--whole-frames');
  window.glintvaleTestArguments = args;
})();
