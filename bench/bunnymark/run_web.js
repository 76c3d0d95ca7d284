#!/usr/bin/env node
// Runs the web BunnyMark in the browser tests' engine (GLINTVALE_BROWSER:
// chromium, firefox or webkit; the last two on an Xvfb of their own).
// The page's own figures are bench/web/first_visit.js's. Needs the web
// build (tools/web.sh --no-serve) and the browser tests' npm install
// (tests/web).
//
//   node bench/bunnymark/run_web.js [--counts 1000,10000,50000] [--seconds S] [--raw]
'use strict';
const path = require('node:path');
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

bunnymark().catch((e) => { console.error(e); process.exit(1); });
