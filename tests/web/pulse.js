// PulseAudio with only a null sink, on a socket in a folder of its own:
// what the browser tests and the web benches play the game's sound into,
// so no test hears (or needs) the machine's sound. `start` spawns it (the
// test runner's keeps track of its helpers); resolves to the server's
// address for PULSE_SERVER and a stop that ends it and removes its folder.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

async function startPulse(start = spawn) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'glintvale-pulse-'));
  const socket = path.join(dir, 'native');
  const p = start('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
    '--disallow-exit', '--log-target=stderr', '--log-level=error', '--load=module-null-sink sink_name=glintvale',
    `--load=module-native-protocol-unix socket=${socket} auth-anonymous=1`],
  { stdio: ['ignore', 'ignore', 'ignore'], env: { ...process.env, HOME: dir, XDG_RUNTIME_DIR: dir } });
  if (p.listenerCount('error') === 0) p.on('error', () => {});  // reported by the check below
  for (let i = 0; i < 200 && !fs.existsSync(socket); i++) {
    if (p.exitCode !== null) break;
    await new Promise((r) => setTimeout(r, 50));
  }
  if (!fs.existsSync(socket)) throw new Error('PulseAudio did not start (Debian package "pulseaudio")');
  return {
    server: `unix:${socket}`,
    stop: () => { p.kill(); fs.rmSync(dir, { recursive: true, force: true }); },
  };
}

module.exports = { startPulse };
