#!/usr/bin/env node
// Runs the web BunnyMark in Debian's Chromium (headless, the browser tests'
// flags) and measures the game's page: sizes of what it downloads and the
// time to its first frame. Needs the web build (tools/web.sh --no-serve)
// and the browser tests' npm install (tests/web).
//
//   node bench/bunnymark/run_web.js [--counts 1000,10000,50000] [--seconds S] [--raw]
'use strict';
const path = require('node:path');
const fs = require('node:fs');
const os = require('node:os');
const root = path.resolve(__dirname, '..', '..');
const s = require(path.join(root, 'tests', 'web', 'support.js'));
const { chromium } = require(require.resolve('playwright-core', { paths: [path.join(root, 'tests', 'web')] }));

const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const counts = opt('--counts', '1000,3000,10000,50000').split(',').map(Number);
const seconds = Number(opt('--seconds', '5'));
const raw = args.includes('--raw');

async function browser() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'glintvale-bench-'));
  const context = await chromium.launchPersistentContext(dir, {
    executablePath: s.chromiumPath(), headless: true, args: s.FLAGS,
    viewport: { width: 768, height: 1280 }, deviceScaleFactor: 1,
  });
  return { context, close: async () => { await context.close(); fs.rmSync(dir, { recursive: true, force: true }); } };
}

async function bunnymark() {
  const server = await s.startServer(path.join(root, 'build', 'web', 'bench'));
  const b = await browser();
  try {
    for (const count of counts) {
      for (const path_ of raw ? ['scene', 'raw'] : ['scene']) {
        const page = await b.context.newPage();
        page.on('console', (m) => { if (/^gl_renderer/.test(m.text()) && count === counts[0]) console.log(m.text()); });
        await page.goto(`${server.origin}/bunnymark.html?count=${count}&seconds=${seconds}&raw=${path_ === 'raw' ? 1 : 0}`);
        await page.waitForFunction(() => window.bunnymarkResult, null, { timeout: (seconds + 60) * 1000 });
        console.log(await page.evaluate(() => window.bunnymarkResult));
        await page.close();
      }
    }
  } finally {
    await b.close();
    await server.stop();
  }
}

async function pageFigures() {
  const site = s.site;
  const size = (f) => fs.statSync(path.join(site, f)).size;
  const kb = (n) => (n / 1024).toFixed(0) + ' KB';
  const mb = (n) => (n / 1048576).toFixed(2) + ' MB';
  console.log(`wasm ${kb(size('glintvale.wasm'))}, js ${kb(size('glintvale.js') + size('page.js') + size('content.js'))} ` +
    `(glintvale.js ${kb(size('glintvale.js'))}), content ${mb(size('content.data'))}`);
  const server = await s.startServer();
  const times = [];
  let bytes = 0;
  for (let i = 0; i < 5; ++i) {
    const b = await browser();  // a first visit every time: nothing cached
    const page = await b.context.newPage();
    let sum = 0;
    page.on('requestfinished', async (r) => {
      try { sum += (await r.sizes()).responseBodySize; } catch (e) { /* gone with the page */ }
    });
    await page.goto(server.origin + '/');
    await page.waitForFunction(() => window.glintvale && window.glintvale.firstFrameMs, null, { timeout: 30000 });
    times.push(await page.evaluate(() => window.glintvale.firstFrameMs));
    await page.waitForTimeout(300);
    bytes = Math.max(bytes, sum);
    await b.close();
  }
  await server.stop();
  times.sort((a, c) => a - c);
  console.log(`first download ${mb(bytes)} (the page's requests up to its first frame, service worker copy excluded)`);
  console.log(`time to first frame: median ${times[2].toFixed(0)} ms, min ${times[0].toFixed(0)}, max ${times[4].toFixed(0)} (from navigation start, localhost)`);
}

(async () => {
  await pageFigures();
  await bunnymark();
})().catch((e) => { console.error(e); process.exit(1); });
