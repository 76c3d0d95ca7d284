// An X display of its own for each browser with a window (Firefox and
// WebKitGTK). With no window manager, a window wholly covered by another
// is taken for hidden by Firefox, and a hidden page stops the game; two
// browsers sharing one display covered each other by the order in which
// they happened to map their windows. Alone on a display nothing covers a
// browser's windows (its own windows are put side by side).
'use strict';
const { spawn } = require('node:child_process');

const live = new Set();
process.on('exit', () => { for (const x of live) x.kill(); });

// Xvfb on a display it picks itself (-displayfd), without its screen saver:
// after ten minutes without input (and the drivers' input is not the X
// server's) it would cover every window.
function startXvfb() {
  return new Promise((resolve, reject) => {
    const x = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '3840x3840x24', '-nolisten', 'tcp', '-s', '0', '-dpms'],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    live.add(x);
    let err = '';
    x.stderr.on('data', (d) => { err += d; });
    let got = '';
    x.stdio[3].on('data', (d) => {
      got += d;
      if (/\n/.test(got)) {
        resolve({
          name: `:${got.trim()}`,
          stop: () => new Promise((r) => {
            if (x.exitCode !== null || x.signalCode !== null) return r();
            x.on('exit', r);
            x.kill();
          }),
        });
      }
    });
    x.on('error', (e) => reject(new Error(`Xvfb: ${e.message} (Debian package "xvfb"; tools/setup-deps.sh installs it)`)));
    x.on('exit', (code) => {
      live.delete(x);
      reject(new Error(`Xvfb stopped (${code}): ${err.trim()} (Debian package "xvfb"; tools/setup-deps.sh installs it)`));
    });
  });
}

module.exports = { startXvfb };
