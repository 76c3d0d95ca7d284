#!/usr/bin/env node
// A first visit to the game's page, measured: the bytes it downloads at
// density 1 and 3 (the page's own requests and the service worker's, until
// the offline copy is kept), how often each file was asked for, and the time
// to the first frame. Needs the web build (tools/web.sh --no-serve) and the
// browser tests' npm install (tests/web).
//
//   node bench/web/first_visit.js [--runs N] [SITE_DIR]
'use strict';
const path = require('node:path');
const fs = require('node:fs');
const os = require('node:os');
const root = path.resolve(__dirname, '..', '..');
const s = require(path.join(root, 'tests', 'web', 'support.js'));
const { chromium } = require(require.resolve('playwright-core', { paths: [path.join(root, 'tests', 'web')] }));

const args = process.argv.slice(2);
const runsAt = args.indexOf('--runs');
const runs = runsAt >= 0 ? Number(args.splice(runsAt, 2)[1]) : 5;
const site = args[0] || s.site;

async function visit(density) {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'glintvale-visit-'));
  const log = path.join(tmp, 'requests.log');
  const server = await s.startServer(site, { log });
  const context = await chromium.launchPersistentContext(path.join(tmp, 'profile'), {
    executablePath: s.chromiumPath(), headless: true, args: s.FLAGS,
    viewport: density === 1 ? { width: 768, height: 1280 } : { width: 390, height: 844 },
    deviceScaleFactor: density,
  });
  const page = context.pages()[0] || await context.newPage();
  await page.goto(server.origin + '/');
  await page.waitForFunction(() => window.glintvale && window.glintvale.firstFrameMs, null, { timeout: 60000 });
  const firstFrame = await page.evaluate(() => window.glintvale.firstFrameMs);
  // The offline copy is kept once the worker controls the page and says so.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => window.glintvale.offline && window.glintvale.offline() === 'kept',
    null, { timeout: 10000 }).catch(() => {});
  await page.waitForTimeout(1500);
  await context.close();
  await server.stop();
  const counts = {};
  let bytes = 0;
  for (const line of fs.readFileSync(log, 'utf8').split('\n')) {
    const m = /"GET (\S+) HTTP\/[\d.]+" (\d+)/.exec(line);
    if (!m) continue;
    const file = m[1].split('?')[0];
    counts[file] = (counts[file] || 0) + 1;
    // The server sends whole files: a 200 is the file's size.
    const onDisk = path.join(site, file === '/' ? 'index.html' : file);
    if (m[2] === '200' && fs.existsSync(onDisk)) bytes += fs.statSync(onDisk).size;
  }
  fs.rmSync(tmp, { recursive: true, force: true });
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
    console.log(`density ${density}: first visit ${(last.bytes / 1048576).toFixed(2)} MB in ` +
      `${Object.values(last.counts).reduce((a, b) => a + b, 0)} requests; asked more than once: ` +
      `${twice.length ? twice.join(', ') : 'none'}`);
    console.log(`  per file: ${Object.entries(last.counts).map(([f, n]) => `${f} ${n}`).join(', ')}`);
    console.log(`  time to first frame: median ${times[Math.floor(runs / 2)].toFixed(0)} ms ` +
      `(min ${times[0].toFixed(0)}, max ${times[runs - 1].toFixed(0)}; ${runs} first visits, localhost)`);
  }
})().catch((e) => { console.error(e); process.exit(1); });
