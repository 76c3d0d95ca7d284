// Only in the browser tests' copy of the site (build/web/test-site/), never
// in the shipped one: lets a test's address switch the grown-ups' check
// off, as the desktop's --no-parental-gate does.
(function() {
  'use strict';
  var params = new URLSearchParams(location.search);
  var args = [];
  if (params.get('parental_gate') === 'off') args.push('--no-parental-gate');
  window.glintvaleTestArguments = args;
})();
