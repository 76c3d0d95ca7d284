#!/usr/bin/env node
// A first visit to the game's page, measured: the bytes it downloads at
// density 1 and 3 (the page's own requests and the service worker's, until
// the offline copy is kept), how often each file was asked for, and the time
// to the first frame, in the browser tests' engine (GLINTVALE_BROWSER:
// chromium, firefox or webkit; the last two on an Xvfb of their own).
// Needs the web build (tools/web.sh --no-serve) and the browser tests' npm
// install (tests/web).
//
//   node bench/web/first_visit.js [--runs N]
'use strict';
const path = require('node:path');
const fs = require('node:fs');
const root = path.resolve(__dirname, '..', '..');
const s = require(path.join(root, 'tests', 'web', 'support.js'));

const args = process.argv.slice(2);
const runsAt = args.indexOf('--runs');
const runs = runsAt >= 0 ? Number(args[runsAt + 1]) : 5;
// WebKit's test site loads the console hook first: not part of the page.
const HOOK = '/glintvale-console-hook.js';

async function visit(density) {
  const server = await s.startServer(s.site);
  const phone = s.driver.CAN.exactViewport ? { width: 390, height: 844 } : { width: 450, height: 844 };
  const browser = await s.driver.open(density === 1 ? { width: 768, height: 1280, scale: 1 }
    : { ...phone, scale: 3, touch: true });
  const page = await browser.page();
  await page.goto(server.origin + '/');
  await s.waitFor(page, () => !!window.glintvale && !!window.glintvale.firstFrameMs, null, 60000);
  const firstFrame = await page.evaluate(() => window.glintvale.firstFrameMs);
  // The offline copy is kept once the worker controls the page and says so.
  await s.waitFor(page, () => window.glintvale.offline && window.glintvale.offline() === 'kept', null, 60000);
  await browser.close();
  await server.stop();
  const counts = {};
  let bytes = 0;
  for (const r of server.requests()) {
    const file = r.path.split('?')[0];
    if (r.method !== 'GET' || file === HOOK) continue;
    counts[file] = (counts[file] || 0) + 1;
    // The server sends whole files: a 200 is the file's size.
    const onDisk = path.join(s.site, file === '/' ? 'index.html' : file);
    if (r.status === 200 && fs.existsSync(onDisk)) bytes += fs.statSync(onDisk).size;
  }
  return { firstFrame, counts, bytes };
}

(async () => {
  for (const density of [1, 3]) {
    const times = [];
    let last = null;
    for (let i = 0; i < runs; ++i) {
      last = await visit(density);
      times.push(last.firstFrame);
    }
    times.sort((a, b) => a - b);
    const twice = Object.entries(last.counts).filter(([, n]) => n > 1).map(([f, n]) => `${f} ×${n}`);
    console.log(`${s.driver.engine}, density ${density}: first visit ${(last.bytes / 1048576).toFixed(2)} MB in ` +
      `${Object.values(last.counts).reduce((a, b) => a + b, 0)} requests; asked more than once: ` +
      `${twice.length ? twice.join(', ') : 'none'}`);
    console.log(`  per file: ${Object.entries(last.counts).map(([f, n]) => `${f} ${n}`).join(', ')}`);
    console.log(`  time to first frame: median ${times[Math.floor(runs / 2)].toFixed(0)} ms ` +
      `(min ${times[0].toFixed(0)}, max ${times[runs - 1].toFixed(0)}; ${runs} first visits, localhost)`);
  }
})().catch((e) => { console.error(e); process.exit(1); });
