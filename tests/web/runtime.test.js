// How the page runs where browsers differ: a settings store that does not
// answer, a hidden page's flush, an audio context that never runs, screens
// of any refresh rate, what a first visit downloads and keeps offline, who
// may frame the page, and that no address switches the grown-ups' check off.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const http = require('node:http');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const s = require('./support');

const env = s.session({ viewport: { width: 768, height: 1280 }, deviceScaleFactor: 1 });
// The tests' copy of the site, where ?parental_gate=off still works.
const tests = s.session({ viewport: { width: 768, height: 1280 }, deviceScaleFactor: 1 }, s.testSite);

const warningsSince = (log, start, pattern) =>
  log.console.slice(start).filter((m) => m.type === 'warning' && pattern.test(m.text));

// Waits for something the test's own side sees (the console log).
async function until(what, fn, timeout = 30000) {
  const end = Date.now() + timeout;
  while (!fn()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const setHidden = (page, hidden) => page.evaluate(async (h) => {
  Object.defineProperty(document, 'hidden', { value: h, configurable: true });
  Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
  document.dispatchEvent(new Event('visibilitychange'));
  await new Promise((resolve) => setTimeout(resolve, 0));
}, hidden);

test('a settings store that never answers: the game starts with its defaults after one warning', async () => {
  const page = await env.browser.context.newPage();
  // As WebKit's store does while a frozen earlier page holds a write.
  await page.addInitScript(() => { indexedDB.open = () => ({}); });
  const start = env.browser.log.console.length;
  await page.goto(env.server.origin + '/');
  await s.waitScreen(page, 'Main_screen', 20000);
  await s.waitFrame(page, 30);
  assert.equal(warningsSince(env.browser.log, start, /settings cannot be read in time/).length, 1);
  assert.deepEqual(warningsSince(env.browser.log, start, /settings cannot be kept/), []);
  assert.equal(await page.locator('#loading').isHidden(), true);
  await page.close();
});

test('hiding the page writes nothing when the store already holds the settings', async () => {
  const page = await env.browser.context.newPage();
  await page.addInitScript(() => {
    window.storePuts = 0;
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function(...args) {
      window.storePuts++;
      return put.apply(this, args);
    };
  });
  await page.goto(env.server.origin + '/');
  await s.waitFor(page, () => window.glintvale.storeWrites() >= 1);
  await s.settle(page, 30);
  const before = await page.evaluate(() => window.storePuts);
  await setHidden(page, true);
  assert.equal(await page.evaluate(() => window.storePuts), before,
    'no write left in flight when the browser freezes the hidden page');
  await setHidden(page, false);
  await page.close();
});

test('an audio context that never runs: one warning, and the music is not playing', async () => {
  const page = await env.browser.context.newPage();
  // As Firefox's with no sound server: made, but suspended for good.
  await page.addInitScript(() => {
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      get state() { return 'suspended'; }
      resume() { return new Promise(() => {}); }
    };
  });
  const start = env.browser.log.console.length;
  await page.goto(env.server.origin + '/');
  await s.waitFrame(page, 150);
  const at = await s.pagePoint(page, 384, 300);
  await page.mouse.click(at.x, at.y);  // a first touch: the sound would start now
  await until('the warning', () =>
    warningsSince(env.browser.log, start, /sound is off: audio cannot start/).length > 0);
  assert.equal(await page.evaluate(() => window.glintvale.musicPlaying()), false);
  await page.mouse.click(at.x, at.y);
  await s.settle(page, 150);
  assert.equal(warningsSince(env.browser.log, start, /sound is off: audio cannot start/).length, 1, 'said once');
  assert.equal(await page.evaluate(() => window.glintvale.audio()), 'suspended');
  await page.close();
});

test('the game plays 60 steps per second of clock at any screen rate', async () => {
  const page = await env.browser.context.newPage();
  // Animation frames on a clock the test turns.
  await page.addInitScript(() => {
    let now = 0;
    let queue = [];
    performance.now = () => now;
    window.requestAnimationFrame = (cb) => queue.push(cb);
    window.cancelAnimationFrame = () => {};
    window.turnClock = (hz, frames) => {
      for (let i = 0; i < frames; ++i) {
        now += 1000 / hz;
        const due = queue;
        queue = [];
        due.forEach((cb) => cb(now));
      }
      return window.glintvale.frame();
    };
  });
  await page.goto(env.server.origin + '/');
  await s.waitFor(page, () => window.turnClock(60, 1) > 0);
  for (const hz of [20, 30, 60, 120, 144]) {
    const from = await page.evaluate(() => window.glintvale.frame());
    const to = await page.evaluate((h) => window.turnClock(h, 2 * h), hz);
    const steps = to - from;
    assert.ok(Math.abs(steps - 120) <= 2, `${hz} Hz: 2 s of clock stepped ${steps} frames, not 120`);
  }
  await page.close();
});

test('only the 2x art of a dense screen is downloaded, each file once, and kept offline', async () => {
  const screens = [
    { name: 'a window at density 1', content: '1x', options: { viewport: { width: 768, height: 1280 }, deviceScaleFactor: 1 } },
    { name: 'a phone at density 3', content: '2x',
      options: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true } },
  ];
  for (const screen of screens) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'glintvale-visit-'));
    const log = path.join(dir, 'requests.log');
    const server = await s.startServer(s.site, { log });
    const browser = await s.openBrowser(screen.options);
    try {
      const page = await browser.page();
      await page.goto(server.origin + '/');
      await s.waitScreen(page, 'Main_screen');
      assert.equal(await page.evaluate(() => window.glintvale.content()), screen.content, screen.name);
      await s.waitFor(page, () => window.glintvale.offline() === 'kept');
      const asked = {};
      for (const line of fs.readFileSync(log, 'utf8').split('\n')) {
        const m = /"GET (\S+) HTTP/.exec(line);
        if (m) asked[m[1]] = (asked[m[1]] || 0) + 1;
      }
      // What the page and its worker ask for (the browser fetches its tab
      // icons itself, Chromium the 192-pixel one twice).
      for (const f of ['/', '/page.js', '/content.js', '/content.data', '/glintvale.js', '/glintvale.wasm',
        '/sw.js', '/privacy.html']) {
        assert.equal(asked[f], 1, `${screen.name}: ${f} asked for ${asked[f] || 0} times`);
      }
      const dense = screen.content === '2x' ? 1 : undefined;
      assert.equal(asked['/content-2x.js'], dense, `${screen.name}: the 2x package's loader`);
      assert.equal(asked['/content-2x.data'], dense, `${screen.name}: the 2x art`);

      await server.stop();
      const failed = [];
      page.on('requestfailed', (r) => failed.push(r.url()));
      await page.reload();
      await s.waitScreen(page, 'Main_screen');
      await s.settle(page, 30);
      assert.deepEqual(failed, [], `${screen.name}: offline`);
      assert.equal(await page.evaluate(() => window.glintvale.content()), screen.content);
      assert.deepEqual(s.errors(browser.log), []);
      s.assertSameOrigin(browser.log, server.origin);
    } finally {
      await browser.close();
      await server.stop();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  }
});

test('the game\'s WebAssembly has no exception instructions, and a malformed file is still caught', async () => {
  // Engines deprecate the legacy try/catch instructions: a module that uses
  // any exception instructions declares their tags in section 13.
  const wasm = fs.readFileSync(path.join(s.site, 'glintvale.wasm'));
  const sections = [];
  const leb = (at) => {
    let value = 0, shift = 0, byte;
    do { byte = wasm[at++]; value += (byte & 0x7f) * 2 ** shift; shift += 7; } while (byte & 0x80);
    return [value, at];
  };
  for (let at = 8; at < wasm.length;) {
    const id = wasm[at];
    const [size, body] = leb(at + 1);
    sections.push(id);
    at = body + size;
  }
  assert.ok(sections.includes(10), 'a code section');
  assert.ok(!sections.includes(13), 'no exception tags');

  // The main screen's dust is a particle file; a broken one is reported
  // (the parser throws, the engine catches) and the game goes on.
  const page = await env.browser.context.newPage();
  await page.addInitScript(() => {
    let module;
    Object.defineProperty(window, 'Module', {
      configurable: true,
      get: () => module,
      set: (m) => {
        module = m;
        m.onRuntimeInitialized = () => FS.writeFile('/assets/MS_DirtPar.plist', '<plist><dict><key>a</dict>');
      },
    });
  });
  const start = env.browser.log.console.length;
  await page.goto(env.server.origin + '/');
  await s.waitScreen(page, 'Main_screen');
  await s.waitFrame(page, 30);
  assert.equal(warningsSince(env.browser.log, start, /MS_DirtPar\.plist/).length, 1);
  assert.deepEqual(s.errors(env.browser.log), []);
  await page.close();
});

test('no other site can frame the game; the policy holds only directives every engine knows', async () => {
  const response = await fetch(env.server.origin + '/');
  const header = response.headers.get('content-security-policy');
  assert.match(header, /(^|;\s*)frame-ancestors 'self'(;|$)/);
  assert.equal(response.headers.get('x-frame-options'), 'SAMEORIGIN');
  const meta = /http-equiv="Content-Security-Policy" content="([^"]*)"/.exec(await response.text())[1];
  // WebKit reports every directive it does not know on every load.
  const known = new Set(['default-src', 'script-src', 'style-src', 'img-src', 'media-src', 'connect-src',
    'worker-src', 'frame-src', 'object-src', 'frame-ancestors', 'font-src', 'base-uri', 'form-action']);
  for (const policy of [header, meta]) {
    for (const directive of policy.split(';').map((d) => d.trim().split(/\s+/)[0]).filter(Boolean)) {
      assert.ok(known.has(directive), `unknown to some engine: ${directive}`);
    }
  }

  // A page of another origin that frames the game.
  const framer = http.createServer((req, res) => {
    res.setHeader('Content-Type', 'text/html');
    res.end(`<!doctype html><iframe id="game" src="${env.server.origin}/" width="400" height="600"></iframe>`);
  });
  await new Promise((resolve) => framer.listen(0, '127.0.0.1', resolve));
  const browser = await s.openBrowser();
  try {
    const page = await browser.page();
    await page.goto(`http://127.0.0.1:${framer.address().port}/`);
    const frame = await (await page.waitForSelector('#game')).contentFrame();
    await frame.waitForLoadState().catch(() => {});
    const inside = await frame.evaluate(() => typeof window.glintvale).catch(() => 'blocked');
    assert.notEqual(inside, 'object', 'the game must not run inside another site\'s page');
  } finally {
    await browser.close();
    await new Promise((resolve) => framer.close(resolve));
  }
});

test('on the tests\' copy of the site the address may switch the grown-ups\' check off', async () => {
  const page = await tests.browser.page();
  await page.goto(tests.server.origin + '/?parental_gate=off');
  await s.waitFrame(page, 150);  // the main screen listens after 2 s
  const at = await s.pagePoint(page, 600, 512 + (50 - 512) * 0.85);
  const opened = tests.browser.context.waitForEvent('page');
  await page.mouse.click(at.x, at.y);
  const tab = await opened;
  await tab.waitForLoadState();
  assert.equal(tab.url(), tests.server.origin + '/privacy.html');
  assert.match(await tab.title(), /privacy/i);
  await tab.close();
});
