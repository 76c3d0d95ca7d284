#!/usr/bin/env node
// A first visit to the game's page, measured: the time to the first frame,
// the time until the whole house is kept for offline use, the bytes that
// went over the wire (the page's requests and the service worker's, as the
// server sent them: compressed where the browser accepted it) and how often
// each file was asked for, at density 1 and 3, in the browser tests' engine
// (GLINTVALE_BROWSER: chromium, firefox or webkit; the last two on an Xvfb
// of their own). Needs the web build (tools/web.sh --no-serve) and the
// browser tests' npm install (tests/web).
//
//   node bench/web/first_visit.js [--runs N] [--profile mobile|none] [--site DIR]
//
// --profile mobile (the default) is the usual mobile profile of web
// performance audits: 1.6 Mbit/s down, 750 kbit/s up, 150 ms round trip.
// Chromium applies it to the page and to its service worker through the
// DevTools protocol (Network.emulateNetworkConditions on each target).
// Firefox and WebKit have no such switch here, so for them the bench puts a
// proxy of its own between the browser and the server that holds every
// answer back by the round trip and sends all answers together at the
// profile's rate (one link, as a phone has). --profile none measures the
// bare localhost.
'use strict';
const path = require('node:path');
const fs = require('node:fs');
const http = require('node:http');
const root = path.resolve(__dirname, '..', '..');
const s = require(path.join(root, 'tests', 'web', 'support.js'));

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const runs = Number(option('--runs', 3));
const profile = option('--profile', 'mobile');
const site = path.resolve(option('--site', s.site));
if (!['mobile', 'none'].includes(profile)) throw new Error('--profile is mobile or none');
const MOBILE = { downBytesPerS: 1.6e6 / 8, upBytesPerS: 750e3 / 8, rttMs: 150 };
// WebKit's test site loads the console hook first: not part of the page.
const HOOK = '/glintvale-console-hook.js';
const LIMIT_MS = 180000;

// A proxy on localhost that shapes every answer: the round trip before the
// first byte, then the bytes of all answers in flight share one downlink.
function shapingProxy(target) {
  let busyUntil = 0;  // when the shared downlink is free again
  const server = http.createServer((req, res) => {
    const upstream = http.request({ host: '127.0.0.1', port: target.port, path: req.url, method: req.method,
      headers: req.headers }, (answer) => {
      const chunks = [];
      answer.on('data', (c) => chunks.push(c));
      answer.on('end', () => {
        const body = Buffer.concat(chunks);
        const start = Math.max(Date.now() + MOBILE.rttMs, busyUntil);
        busyUntil = start + (1000 * body.length) / MOBILE.downBytesPerS;
        setTimeout(() => {
          res.writeHead(answer.statusCode, answer.headers);
          res.end(body);
        }, busyUntil - Date.now());
      });
    });
    upstream.on('error', () => { res.statusCode = 502; res.end(); });
    req.pipe(upstream);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    origin: `http://localhost:${server.address().port}`,
    stop: () => new Promise((r) => { server.closeAllConnections && server.closeAllConnections(); server.close(r); }),
  })));
}

async function throttleChromium(browser, page) {
  const conditions = { offline: false, latency: MOBILE.rttMs, downloadThroughput: MOBILE.downBytesPerS,
    uploadThroughput: MOBILE.upBytesPerS };
  const apply = async (session) => {
    await session.send('Network.enable');
    await session.send('Network.emulateNetworkConditions', conditions);
  };
  await apply(await page.raw.createCDPSession());
  // The worker's fetches (it passes the page's requests on) are its own.
  browser.raw.on('targetcreated', async (t) => {
    if (t.type() === 'service_worker') await apply(await t.createCDPSession()).catch(() => {});
  });
}

async function visit(density) {
  const server = await s.startServer(site);
  const viaProxy = profile === 'mobile' && s.driver.engine !== 'chromium';
  const proxy = viaProxy ? await shapingProxy({ port: Number(new URL(server.origin).port) }) : null;
  const phone = s.driver.CAN.exactViewport ? { width: 390, height: 844 } : { width: 450, height: 844 };
  const browser = await s.driver.open(density === 1 ? { width: 768, height: 1280, scale: 1 }
    : { ...phone, scale: 3, touch: true });
  const page = await browser.page();
  if (profile === 'mobile' && s.driver.engine === 'chromium') await throttleChromium(browser, page);
  // The proxy's origin is another port: a first visit of its own.
  await page.goto((proxy ? proxy.origin : server.origin) + '/');
  await s.waitFor(page, () => !!window.glintvale && !!window.glintvale.firstFrameMs, null, LIMIT_MS);
  const firstFrame = await page.evaluate(() => window.glintvale.firstFrameMs);
  let offline = null;
  for (const until = Date.now() + LIMIT_MS; Date.now() < until;) {
    const [state, now] = await page.evaluate(() => [window.glintvale.offline(), performance.now()]);
    if (state === 'kept') { offline = now; break; }
    if (state === 'failed') break;
    await new Promise((r) => setTimeout(r, 100));
  }
  await browser.close();
  if (proxy) await proxy.stop();
  await server.stop();
  const counts = {};
  let bytes = 0;
  const log = fs.readFileSync(server.logFile, 'utf8').split('\n');
  for (const line of log) {
    const m = /^\S+ "(\S+) (\S+) [^"]*" (\d+) (\d+|-)/.exec(line);
    if (!m || m[1] !== 'GET') continue;
    const file = m[2].split('?')[0];
    if (file === HOOK) continue;
    counts[file] = (counts[file] || 0) + 1;
    if (m[3] === '200' && m[4] !== '-') bytes += Number(m[4]);
  }
  return { firstFrame, offline, counts, bytes };
}

(async () => {
  const rows = [];
  for (const density of [1, 3]) {
    const times = [];
    const kept = [];
    let last = null;
    for (let i = 0; i < runs; ++i) {
      last = await visit(density);
      times.push(last.firstFrame);
      kept.push(last.offline === null ? Infinity : last.offline);
    }
    times.sort((a, b) => a - b);
    kept.sort((a, b) => a - b);
    const median = (list) => list[Math.floor(list.length / 2)];
    const twice = Object.entries(last.counts).filter(([, n]) => n > 1).map(([f, n]) => `${f} ×${n}`);
    console.log(`${s.driver.engine}, density ${density}, profile ${profile}: ${(last.bytes / 1048576).toFixed(2)} MB ` +
      `over the wire in ${Object.values(last.counts).reduce((a, b) => a + b, 0)} requests; asked more than once: ` +
      `${twice.length ? twice.join(', ') : 'none'}`);
    console.log(`  per file: ${Object.entries(last.counts).map(([f, n]) => `${f} ${n}`).join(', ')}`);
    console.log(`  first frame: median ${median(times).toFixed(0)} ms (min ${times[0].toFixed(0)}, ` +
      `max ${times[runs - 1].toFixed(0)}); house offline: median ${(median(kept) / 1000).toFixed(1)} s ` +
      `(min ${(kept[0] / 1000).toFixed(1)}, max ${(kept[runs - 1] / 1000).toFixed(1)}); ${runs} first visits`);
    rows.push(`| ${s.driver.engine} | ${density} | ${(median(times) / 1000).toFixed(2)} s | ` +
      `${(median(kept) / 1000).toFixed(1)} s | ${(last.bytes / 1048576).toFixed(2)} MB |`);
  }
  console.log('\n| engine | DPR | first frame | house offline | bytes |\n|---|---|---|---|---|');
  for (const r of rows) console.log(r);
})().catch((e) => { console.error(e); process.exit(1); });
