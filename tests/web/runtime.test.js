// How the page runs where browsers differ: a settings store that does not
// answer, a hidden page's flush, an audio context that never runs, screens
// of any refresh rate, what a first visit downloads and keeps offline, who
// may frame the page, and that no address switches the grown-ups' check off.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const s = require('./support');

const { CAN, WHY } = s.driver;
const env = s.session({ width: 768, height: 1280, scale: 1 });
// The tests' copy of the site, where ?parental_gate=off still works.
const tests = s.session({ width: 768, height: 1280, scale: 1 }, s.testSite);
// Checks that change the page's own objects before its scripts run.
const early = { skip: !CAN.initScript && WHY.initScript };

const warningsSince = (log, start, pattern) =>
  log.console.slice(start).filter((m) => m.type === 'warning' && pattern.test(m.text));

const setHidden = (page, hidden) => page.evaluate(async (h) => {
  Object.defineProperty(document, 'hidden', { value: h, configurable: true });
  Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
  document.dispatchEvent(new Event('visibilitychange'));
  await new Promise((resolve) => setTimeout(resolve, 0));
}, hidden);

test('a settings store that never answers: the game starts with its defaults after one warning', early, async () => {
  const page = await env.browser.newTab();
  // As WebKit's store does while a frozen earlier page holds a write.
  await page.beforeScripts(() => { indexedDB.open = () => ({}); });
  const start = env.browser.log.console.length;
  await page.goto(env.server.origin + '/');
  await s.waitScreen(page, 'Main_screen', 20000);
  await s.waitFrame(page, 30);
  assert.equal(warningsSince(env.browser.log, start, /settings cannot be read in time/).length, 1);
  assert.deepEqual(warningsSince(env.browser.log, start, /settings cannot be kept/), []);
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('loading')).display), 'none');
  await page.close();
});

test('hiding the page writes nothing when the store already holds the settings', early, async () => {
  const page = await env.browser.newTab();
  await page.beforeScripts(() => {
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

test('an audio context that never runs: one warning, and the music is not playing', early, async () => {
  const page = await env.browser.newTab();
  // As Firefox's with no sound server: made, but suspended for good.
  await page.beforeScripts(() => {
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
  await page.click(at.x, at.y);  // a first touch: the sound would start now
  await s.waitLog(page, env.browser.log, (m) => m.type === 'warning' && /sound is off: audio cannot start/.test(m.text));
  assert.equal(await page.evaluate(() => window.glintvale.musicPlaying()), false);
  await page.click(at.x, at.y);
  await s.settle(page, 150);
  assert.equal(warningsSince(env.browser.log, start, /sound is off: audio cannot start/).length, 1, 'said once');
  assert.equal(await page.evaluate(() => window.glintvale.audio()), 'suspended');
  await page.close();
});

test('the game plays 60 steps per second of clock at any screen rate', early, async () => {
  const page = await env.browser.newTab();
  // Animation frames on a clock the test turns.
  await page.beforeScripts(() => {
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

// The build's list of content packages, as the page has it.
function packagesOf(html) {
  const m = /<script type="application\/json" id="glintvale-packages">([^<]*)<\/script>/.exec(html);
  assert.ok(m, 'the page names its content packages');
  return JSON.parse(m[1]);
}

test('only one density\'s art is downloaded, each file once, and the whole house kept offline', async () => {
  const phone = CAN.exactViewport ? { width: 390, height: 844 } : { width: 450, height: 844 };
  const screens = [
    { name: 'a window at density 1', content: '1x', options: { width: 768, height: 1280, scale: 1 } },
    { name: 'a phone at density 3', content: '2x', options: { ...phone, scale: 3, touch: true } },
  ];
  for (const screen of screens) {
    const server = await s.startServer(s.site);
    const browser = await s.driver.open(screen.options);
    try {
      const page = await browser.page();
      await page.goto(server.origin + '/');
      await s.waitScreen(page, 'Main_screen');
      assert.equal(await page.evaluate(() => window.glintvale.content()), screen.content, screen.name);
      await s.waitFor(page, () => window.glintvale.offline() === 'kept');
      const asked = {};
      for (const r of server.requests()) if (r.method === 'GET') asked[r.path] = (asked[r.path] || 0) + 1;
      // What the page and its worker ask for (the browser fetches its tab
      // icons itself, Chromium the 192-pixel one twice).
      const site = packagesOf(fs.readFileSync(path.join(s.site, 'index.html'), 'utf8'));
      const other = screen.content === '2x' ? '1x' : '2x';
      const mine = Object.keys(site.packages).filter((p) => !p.endsWith('-' + other));
      assert.ok(mine.includes('start-' + screen.content) && mine.includes('music'), `${screen.name}: ${mine}`);
      const { code } = s.siteFiles();
      const files = ['/' + code.js, '/' + code.wasm, '/sw.js', '/privacy.html'];
      for (const p of mine) files.push('/' + site.packages[p].js, '/' + site.packages[p].data);
      for (const f of files) {
        assert.equal(asked[f], 1, `${screen.name}: ${f} asked for ${asked[f] || 0} times`);
      }
      // Not one picture of the other density.
      for (const p of Object.keys(site.packages).filter((n) => n.endsWith('-' + other))) {
        assert.equal(asked['/' + site.packages[p].data], undefined, `${screen.name}: ${p}`);
        assert.equal(asked['/' + site.packages[p].js], undefined, `${screen.name}: ${p}`);
      }
      // The page and page.js load before any worker exists; the worker
      // carries its own copy of them (WebKit's would be a second download).
      for (const f of ['/', '/page.js']) assert.equal(asked[f], 1, `${screen.name}: ${f} asked for ${asked[f] || 0} times`);

      // With the server gone nothing can be fetched: the page comes whole
      // from the offline copy, byte for byte as served, and still forbids
      // framing by other sites.
      const online = {};
      for (const f of ['/', '/page.js']) online[f] = await (await fetch(server.origin + f)).text();
      const served = server.requests().length;
      await server.stop();
      await page.reload();
      await s.waitScreen(page, 'Main_screen');
      await s.settle(page, 30);
      assert.equal(server.requests().length, served, `${screen.name}: offline`);
      const kept = await page.evaluate(() => Promise.all(['/', '/page.js'].map(async (f) => {
        const r = await fetch(f);
        return { body: await r.text(), type: r.headers.get('content-type'),
          policy: r.headers.get('content-security-policy'), frames: r.headers.get('x-frame-options') };
      })));
      for (const [i, f] of ['/', '/page.js'].entries()) {
        assert.equal(kept[i].body, online[f], `${screen.name}: the kept ${f} is the one served`);
        assert.match(kept[i].policy || '', /(^|;\s*)frame-ancestors 'self'(;|$)/, `${screen.name}: the kept ${f}'s policy`);
        assert.equal(kept[i].frames, 'SAMEORIGIN', `${screen.name}: the kept ${f}`);
      }
      assert.match(kept[0].type, /^text\/html/);
      assert.equal(await page.evaluate(() => window.glintvale.content()), screen.content);
      assert.deepEqual(s.errors(browser.log), []);
      s.assertSameOrigin(browser.log, server);
    } finally {
      await browser.close();
      await server.stop();
    }
  }
});

test('the game\'s WebAssembly has no exception instructions, and a malformed file is still caught', async (t) => {
  // Engines deprecate the legacy try/catch instructions: a module that uses
  // any exception instructions declares their tags in section 13.
  const wasm = fs.readFileSync(path.join(s.site, s.siteFiles().code.wasm));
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
  if (!CAN.initScript) {
    t.skip(WHY.initScript);
    return;
  }
  const page = await env.browser.newTab();
  await page.beforeScripts(() => {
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
    res.end(`<!doctype html><iframe id="game" src="${env.server.origin}/" width="400" height="600" onload="window.framed = true"></iframe>`);
  });
  await new Promise((resolve) => framer.listen(0, '127.0.0.1', resolve));
  // The framed page's document may be asked for; nothing it would load is.
  const browser = await s.driver.open({ width: 768, height: 1280, scale: 1 });
  try {
    const page = await browser.page();
    const before = env.server.requests().length;
    await page.goto(`http://127.0.0.1:${framer.address().port}/`);
    await s.waitFor(page, () => window.framed === true);
    // (The session's own browser may check its worker meanwhile: only the
    // game's code and content count.)
    const loaded = env.server.requests().slice(before).map((r) => r.path)
      .filter((p) => /^\/(page|glintvale|content)/.test(p));
    assert.deepEqual(loaded, [], 'the game must not run inside another site\'s page');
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
  const tab = await tests.browser.nextTab(() => page.click(at.x, at.y));
  assert.equal(tab.url, tests.server.origin + '/privacy.html');
  assert.match(tab.title, /privacy/i);
});
