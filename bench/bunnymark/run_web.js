#!/usr/bin/env node
// Measures the game's page (sizes of what a first visit downloads, at 1 and
// 3 device pixels per pixel, each file's requests, the time to the first
// frame), then runs the web BunnyMark, in the browser tests' engine
// (GLINTVALE_BROWSER: chromium, firefox or webkit; the last two want a
// DISPLAY, e.g. an Xvfb). Needs the web build (tools/web.sh --no-serve)
// and the browser tests' npm install (tests/web).
//
//   node bench/bunnymark/run_web.js [--counts 1000,10000,50000] [--seconds S] [--raw] [--page-only]
'use strict';
const path = require('node:path');
const fs = require('node:fs');
const root = path.resolve(__dirname, '..', '..');
const s = require(path.join(root, 'tests', 'web', 'support.js'));
const driver = s.driver;

const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const counts = opt('--counts', '1000,3000,10000,50000').split(',').map(Number);
const seconds = Number(opt('--seconds', '5'));
const raw = args.includes('--raw');

// A fresh profile of GLINTVALE_BROWSER's engine (Chromium unless told).
const browser = (opts = { width: 768, height: 1280, scale: 1 }) => driver.open(opts);

async function bunnymark() {
  const server = await s.startServer(path.join(root, 'build', 'web', 'bench'));
  const b = await browser();
  try {
    for (const count of counts) {
      for (const path_ of raw ? ['scene', 'raw'] : ['scene']) {
        const page = await b.newTab();
        const seen = b.log.console.length;
        await page.goto(`${server.origin}/bunnymark.html?count=${count}&seconds=${seconds}&raw=${path_ === 'raw' ? 1 : 0}`);
        await s.waitFor(page, () => !!window.bunnymarkResult, null, (seconds + 60) * 1000);
        if (count === counts[0]) {
          for (const m of b.log.console.slice(seen)) if (/^gl_renderer/.test(m.text)) console.log(m.text);
        }
        console.log(await page.evaluate(() => window.bunnymarkResult));
        await page.close();
      }
    }
  } finally {
    await b.close();
    await server.stop();
  }
}

// The site's files, then for a first visit at 1 and at 3 device pixels per
// pixel: the bytes the server sent up to the first frame and over the first
// 5 s, each file's requests, and the time to the first frame (five fresh
// profiles each).
async function pageFigures() {
  const site = s.site;
  const size = (f) => (fs.existsSync(path.join(site, f)) ? fs.statSync(path.join(site, f)).size : 0);
  const kb = (n) => (n / 1024).toFixed(0) + ' KB';
  const mb = (n) => (n / 1048576).toFixed(2) + ' MB';
  const files = fs.readdirSync(site).sort();
  console.log(`${driver.engine}: ${files.map((f) => `${f} ${kb(size(f))}`).join(', ')}`);
  const server = await s.startServer();
  const served = (reqs) => reqs.filter((r) => r.status === 200)
    .reduce((t, r) => t + size(decodeURIComponent(r.path.split('?')[0].replace(/^\//, '')) || 'index.html'), 0);
  for (const [scale, viewport] of [[1, { width: 768, height: 1280 }], [3, { width: 390, height: 844 }]]) {
    const times = [];
    let first = 0;
    let whole = 0;
    let perFile = {};
    for (let i = 0; i < 5; ++i) {
      const b = await browser({ ...viewport, scale, touch: scale > 1 });
      const page = await b.page();
      const before = server.requests().length;
      await page.goto(server.origin + '/');
      await s.waitFor(page, () => !!window.glintvale && !!window.glintvale.firstFrameMs, null, 60000);
      const atFirst = server.requests().slice(before);
      times.push(await page.evaluate(() => window.glintvale.firstFrameMs));
      await s.waitFor(page, () => performance.now() > 5000, null, 60000);
      const visit = server.requests().slice(before);
      first = Math.max(first, served(atFirst));
      whole = Math.max(whole, served(visit));
      perFile = {};
      for (const r of visit) perFile[r.path] = (perFile[r.path] || 0) + 1;
      await b.close();
    }
    times.sort((a, c) => a - c);
    console.log(`${driver.engine} at ${scale}x: first frame after ${mb(first)}, ${mb(whole)} in the first 5 s; ` +
      `requests ${Object.entries(perFile).map(([p, n]) => `${p} ${n}`).join(', ')}`);
    console.log(`${driver.engine} at ${scale}x: time to first frame: median ${times[2].toFixed(0)} ms, ` +
      `min ${times[0].toFixed(0)}, max ${times[4].toFixed(0)} (from navigation start, localhost)`);
  }
  await server.stop();
}

(async () => {
  await pageFigures();
  if (!args.includes('--page-only')) await bunnymark();
})().catch((e) => { console.error(e); process.exit(1); });
