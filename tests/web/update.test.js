// A new build deployed to the same origin, between two visits and in the
// middle of a first visit: a page runs one build whole, never the code or
// content of two; nothing broken or of another build is kept offline; the
// visit after the one that found the new build runs it, offline too.
'use strict';
const { test, before } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const s = require('./support');

const A = s.site;
let B = null;
before(() => { B = s.secondBuild(); });

const hashed = (f) => /\.[0-9a-f]{12}\./.test(f);
const namesOf = (dir) => {
  const { code, packages } = s.siteFiles(dir);
  return new Set([code.js, code.wasm, ...Object.values(packages).flatMap((p) => [p.js, p.data])]);
};

// Polls the page, which may be loading itself again meanwhile.
async function until(page, fn, arg, what) {
  const end = Date.now() + 180000;
  for (;;) {
    const ok = await page.evaluate(fn, arg).catch(() => false);
    if (ok) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await s.driver.sleep(100);
  }
}

// The build the page runs, and the files of the code and content it loaded.
const running = (page) => page.evaluate(() => ({
  version: document.querySelector('meta[name="glintvale-version"]').content,
  loaded: performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname.slice(1)),
}));

// The page runs `dir`'s build and loaded only that build's code and content.
async function assertWhole(page, dir, what) {
  const run = await running(page);
  assert.equal(run.version, s.siteVersion(dir), `${what}: the build the page runs`);
  const mine = namesOf(dir);
  assert.deepEqual(run.loaded.filter(hashed).filter((f) => !mine.has(f)), [], `${what}: another build's files`);
  assert.equal(await page.evaluate(() => window.glintvale.screen()), 'Main_screen', what);
}

// Every file kept offline, in every copy, is the bytes its build lists:
// a name with a hash hashes to it; the rest are among the two builds' files.
const keptFiles = (page) => page.evaluate(async () => {
  const hex = async (buffer) => Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', buffer)),
    (b) => b.toString(16).padStart(2, '0')).join('');
  const out = {};
  for (const key of await caches.keys()) {
    const cache = await caches.open(key);
    out[key] = [];
    for (const request of await cache.keys()) {
      const name = new URL(request.url).pathname.slice(1);
      const m = /\.([0-9a-f]{12})\./.exec(name);
      const body = await (await cache.match(request)).arrayBuffer();
      out[key].push({ name, whole: !m || (await hex(body)).startsWith(m[1]) });
    }
  }
  return out;
});
async function assertKeptWhole(page, what) {
  const kept = await keptFiles(page);
  const broken = Object.entries(kept).flatMap(([k, files]) => files.filter((f) => !f.whole).map((f) => `${k}/${f.name}`));
  assert.deepEqual(broken, [], `${what}: broken files kept`);
  return kept;
}

const gets = (server, file) => server.requests().filter((r) => r.method === 'GET' && r.path === '/' + file).length;
// Messages a page of a test may give: a file of the old build gone from the
// server (the browser says so), and the page's note that it loads the new one.
// Firefox also reports a request still passing through the worker when the
// test navigates away from its page as an error of that page, at times with
// no address at all; the page it was for is gone, and the checks of each
// visit find any file that did not arrive whole or is not kept.
const LEFT_BEHIND = /^(Error: )?Failed to load ‘[^’]*’\. A ServiceWorker intercepted the request and encountered an unexpected error\.$/;
const unexpected = (log) => log.console.filter((m) => (m.type === 'error' &&
  !/404|Not Found|Failed to load resource|package error/i.test(m.text) &&
  !(s.driver.engine === 'firefox' && LEFT_BEHIND.test(m.text))) || /cannot be decoded/.test(m.text));

test('a new build deployed between visits runs from the visit after the one that found it, whole and offline', async () => {
  const server = await s.startServer(A, { swappable: true });
  const browser = await s.driver.open({ width: 768, height: 1280, scale: 1 });
  try {
    const page = await browser.page();
    await page.goto(server.origin + '/');
    await s.waitScreen(page, 'Main_screen');
    await s.waitFor(page, () => window.glintvale.offline() === 'kept');
    await assertWhole(page, A, 'the first visit');

    server.swap(B);
    // The next visit still runs the kept build (or already the new one),
    // whole either way, and finds the new build: its worker installs.
    await page.goto(server.origin + '/');
    await until(page, () => !!window.glintvale && window.glintvale.screen() === 'Main_screen', undefined, 'a visit');
    const found = (await running(page)).version;
    assert.ok([s.siteVersion(A), s.siteVersion(B)].includes(found), `the visit after the deploy runs ${found}`);
    await assertWhole(page, found === s.siteVersion(A) ? A : B, 'the visit after the deploy');
    await until(page, async (v) => {
      const reg = await navigator.serviceWorker.getRegistration();
      return !!reg && !reg.installing && !reg.waiting && !!reg.active && reg.active.state === 'activated' &&
        (await caches.has('glintvale-' + v));
    }, s.siteVersion(B), 'the new build\'s worker');

    await page.goto(server.origin + '/');
    await s.waitScreen(page, 'Main_screen');
    await assertWhole(page, B, 'the second visit after the deploy');
    await s.waitFor(page, () => window.glintvale.offline() === 'kept');
    // What the two builds share was downloaded once.
    const { code, packages } = s.siteFiles(B);
    assert.equal(s.siteFiles(A).code.wasm, code.wasm, 'the two builds share their WebAssembly');
    assert.equal(gets(server, code.wasm), 1, 'the shared WebAssembly is downloaded once');
    assert.equal(gets(server, packages['start-1x'].data), 1, 'the new content is downloaded once');

    // Offline, the new build comes whole from the kept copy.
    const served = server.requests().length;
    await server.stop();
    await page.goto(server.origin + '/index.html');
    await s.waitScreen(page, 'Main_screen');
    await assertWhole(page, B, 'offline after the deploy');
    assert.equal(server.requests().length, served, 'offline');
    await assertKeptWhole(page, 'after the deploy');
    assert.deepEqual(unexpected(browser.log), []);
  } finally {
    await browser.close();
    await server.stop();
  }
});

test('a new build landing in the middle of a first visit: the page runs the new one, whole', async () => {
  const a = s.siteFiles(A);
  // The worst moments: between the page and page.js, between the content's
  // loader and its data, between the code's JavaScript and its WebAssembly.
  for (const after of ['/page.js', '/' + a.packages['start-1x'].js, '/' + a.code.js]) {
    const server = await s.startServer(A, { swapAfter: { path: after, to: B } });
    const browser = await s.driver.open({ width: 768, height: 1280, scale: 1 });
    try {
      const page = await browser.page();
      await page.goto(server.origin + '/');
      await until(page, (v) => document.querySelector('meta[name="glintvale-version"]').content === v &&
        !!window.glintvale && window.glintvale.screen() === 'Main_screen', s.siteVersion(B), `build B after ${after}`);
      await assertWhole(page, B, `swapped after ${after}`);
      await s.waitFor(page, () => window.glintvale.offline() === 'kept');
      const kept = await assertKeptWhole(page, `swapped after ${after}`);
      // The copy the page runs from holds the new build's files only.
      const mine = new Set([...namesOf(B), 'page.js', 'sw.js', '', 'index.html', 'privacy.html', 'manifest.webmanifest',
        'favicon.ico', 'icon-180.png', 'icon-192.png', 'icon-512.png']);
      const current = kept['glintvale-' + s.siteVersion(B)] || [];
      assert.ok(current.length > 0, `swapped after ${after}: the new build is kept`);
      assert.deepEqual(current.map((f) => f.name).filter((n) => !mine.has(n)), [], `swapped after ${after}: kept`);
      const notes = browser.log.console.filter((m) => /a new version of the game is on the server/.test(m.text));
      // WebKit's console is the page's own hook, whose messages go with the
      // page that reloaded; there the warning may be lost, never doubled.
      if (s.driver.engine === 'webkit') assert.ok(notes.length <= 1, `swapped after ${after}: one warning at most`);
      else assert.equal(notes.length, 1, `swapped after ${after}: one warning`);
      assert.deepEqual(unexpected(browser.log), [], `swapped after ${after}`);
    } finally {
      await browser.close();
      await server.stop();
    }
  }
});

// A copy of the site whose content data has one byte changed in the middle
// of a sound: what a broken download or a meddling proxy hands over.
function brokenSite() {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'glintvale-broken-'));
  const data = s.siteFiles(A).packages['start-1x'].data;
  for (const name of fs.readdirSync(A)) {
    if (name !== data) fs.symlinkSync(path.join(A, name), path.join(copy, name));
  }
  const loader = fs.readFileSync(path.join(A, s.siteFiles(A).packages['start-1x'].js), 'utf8');
  const sound = /\{"filename": "[^"]*\.mp3", "start": (\d+), "end": (\d+)/.exec(loader);
  const bytes = fs.readFileSync(path.join(A, data));
  const at = Math.floor((Number(sound[1]) + Number(sound[2])) / 2);
  bytes[at] ^= 0xff;
  fs.writeFileSync(path.join(copy, data), bytes);
  return copy;
}

test('a broken download is never kept, and a later visit keeps the whole file', async () => {
  const broken = brokenSite();
  const server = await s.startServer(broken, { swappable: true });
  const browser = await s.driver.open({ width: 768, height: 1280, scale: 1 });
  try {
    const page = await browser.page();
    await page.goto(server.origin + '/');
    await s.waitScreen(page, 'Main_screen');
    await s.waitFor(page, () => ['kept', 'failed'].includes(window.glintvale.offline()));
    assert.equal(await page.evaluate(() => window.glintvale.offline()), 'failed', 'the broken file is not kept');
    const said = browser.log.console.filter((m) => m.type === 'warning' && /cannot be kept for offline play/.test(m.text));
    assert.equal(said.length, 1);
    assert.match(said[0].text, /start-1x\.[0-9a-f]{12}\.data/);
    await assertKeptWhole(page, 'from the broken server');

    // The server is mended: the next visit downloads the file and keeps it.
    server.swap(A);
    await page.goto(server.origin + '/');
    await s.waitScreen(page, 'Main_screen');
    await s.waitFor(page, () => window.glintvale.offline() === 'kept');
    const kept = await assertKeptWhole(page, 'from the mended server');
    const names = kept['glintvale-' + s.siteVersion(A)].map((f) => f.name);
    assert.ok(names.includes(s.siteFiles(A).packages['start-1x'].data), 'the whole data is kept');
  } finally {
    await browser.close();
    await server.stop();
    fs.rmSync(broken, { recursive: true, force: true });
  }
});
