// The page in a desktop-sized window: it loads cleanly, draws the main
// screen as the desktop does, and takes the mouse, the back key, the
// browser's back button, the speaker button and being hidden.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const s = require('./support');

const { CAN, WHY } = s.driver;
const env = s.session({ width: 768, height: 1280, scale: 1 });

test('the page loads and starts the game with no console error', async () => {
  const page = await env.browser.page();
  await page.goto(env.server.origin + '/');
  await s.waitScreen(page, 'Main_screen');
  await s.waitFrame(page, 30);
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('loading')).display), 'none',
    'the loading indicator goes');
  const first = await page.evaluate(() => window.glintvale.firstFrameMs);
  console.log(`${s.driver.engine}: time to the first frame: ${first.toFixed(0)} ms`);
  assert.deepEqual(s.errors(env.browser.log), []);
});

test('the main screen after 4 s looks as on the desktop', async () => {
  const page = await env.browser.page();
  await page.goto(env.server.origin + '/?frames=240');
  await s.waitFor(page, () => !!window.glintvale && window.glintvale.finished());
  console.log(s.compareImages(await s.canvasShot(page, 'web_main_screen'), s.reference('main_screen.png')));
});

test('the privacy page is behind the grown-ups\' check, and no address skips it', async () => {
  const page = await env.browser.page();
  for (const query of ['', '?parental_gate=off']) {
    await page.goto(env.server.origin + '/' + query);
    await s.waitFrame(page, 150);  // the main screen listens after 2 s
    const at = await s.pagePoint(page, 600, 512 + (50 - 512) * 0.85);
    const tabs = await env.browser.tabCount();
    await page.click(at.x, at.y);
    await s.settle(page, 60);
    assert.equal(await env.browser.tabCount(), tabs, `the check comes first (${query || 'no query'})`);
  }
});

// A site whose code is missing: the loading screen stays, as it does on a
// slow phone's network, where a child taps at everything on it.
function siteWithoutCode() {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'glintvale-no-code-'));
  for (const name of fs.readdirSync(s.site)) {
    if (!/^glintvale\b.*\.(js|wasm)$/.test(name)) fs.symlinkSync(path.join(s.site, name), path.join(copy, name));
  }
  return copy;
}

test('the loading screen has no way out of the page: taps anywhere on it open nothing', async () => {
  const server = await s.startServer(siteWithoutCode());
  const browser = await s.driver.open({ width: 768, height: 1280, scale: 1 });
  try {
    const page = await browser.page();
    await page.goto(server.origin + '/');
    await s.waitFor(page, () => getComputedStyle(document.getElementById('loading')).display !== 'none');
    // Nothing on the page leads anywhere: no link, image map or form.
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('a[href], area[href], form')]
      .map((e) => e.outerHTML)), [], 'links out of the page');
    const tabs = await browser.tabCount();
    const size = await page.evaluate(() => ({ w: innerWidth, h: innerHeight }));
    // A grid over the whole window, its corners and edges too (where a
    // small link would sit).
    for (const fx of [0.02, 0.25, 0.5, 0.75, 0.98]) {
      for (const fy of [0.01, 0.2, 0.4, 0.6, 0.8, 0.99]) await page.click(size.w * fx, size.h * fy);
    }
    // A tab a tap opened has appeared by 30 animation frames later.
    await page.evaluate(() => new Promise((resolve) => {
      let n = 0;
      const tick = () => (++n >= 30 ? resolve(true) : requestAnimationFrame(tick));
      requestAnimationFrame(tick);
    }));
    assert.equal(await browser.tabCount(), tabs, 'a tap on the loading screen opened a page');
    assert.equal(new URL(await page.url()).pathname, '/', 'a tap on the loading screen left the page');
  } finally {
    await browser.close();
    await server.stop();
  }
});

test('mouse, Escape and the back button move between the menus', async () => {
  const page = await env.browser.page();
  await page.goto(env.server.origin + '/');
  await s.waitFrame(page, 150);
  const play = s.scriptDowns('living_start.txt')[0];
  const playAt = await s.pagePoint(page, play.x, play.y);
  await page.click(playAt.x, playAt.y);
  await s.waitScreen(page, 'Level_screen');
  await s.settle(page);  // room selection listens after 2 s
  await page.key('Escape');
  await s.waitScreen(page, 'Main_screen');
  await s.settle(page);
  await page.click(playAt.x, playAt.y);
  await s.waitScreen(page, 'Level_screen');
  await s.settle(page);
  // The browser's back button is the device back key: it leaves room
  // selection for the main screen, and the page stays.
  await page.back();
  await s.waitScreen(page, 'Main_screen');
  assert.equal(new URL(await page.url()).pathname, '/');
  assert.equal(await page.evaluate(() => typeof window.glintvale), 'object');
});

test('the speaker button pauses the music; a hidden page stops the game', async () => {
  const page = await env.browser.page();
  await page.goto(env.server.origin + '/');
  // A first visit asks for the game once its worker has the page.
  await s.waitFor(page, () => !!window.glintvale);
  assert.equal(await page.evaluate(() => window.glintvale.audio()), 'waiting');
  await s.waitFrame(page, 150);
  const speaker = await s.pagePoint(page, 661, 512 + (864.26 - 512) * 0.85);
  await page.click(speaker.x - 200, speaker.y);  // a first touch anywhere starts the sound
  await s.waitFor(page, () => window.glintvale.audio() === 'running' && window.glintvale.musicPlaying());
  await page.click(speaker.x, speaker.y);
  await s.waitFor(page, () => !window.glintvale.musicPlaying());
  await page.click(speaker.x, speaker.y);
  await s.waitFor(page, () => window.glintvale.musicPlaying());

  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  // Hidden: the frame count holds while the page's own animation frames
  // go on (counted in the page, so no clock of ours decides).
  const frozen = await s.frame(page);
  await page.evaluate(() => new Promise((resolve) => {
    let n = 0;
    const tick = () => (++n >= 20 ? resolve() : requestAnimationFrame(tick));
    requestAnimationFrame(tick);
  }));
  assert.equal(await s.frame(page), frozen, 'no frames while hidden');
  await setHidden(false);
  await s.waitFrame(page, frozen + 10);
  assert.deepEqual(s.errors(env.browser.log), []);
});

test('where audio cannot start the game plays silently after one warning', async () => {
  const quiet = await env.browser.newTab();
  let url = env.server.origin + '/';
  if (CAN.initScript) {
    await quiet.beforeScripts(() => { delete window.AudioContext; delete window.webkitAudioContext; });
  } else {
    // No script can run before the page's own: the console hook the test
    // site loads first takes Web Audio away.
    console.log(`${s.driver.engine}: ${WHY.initScript}; the console hook removes Web Audio`);
    url += '?test_no_audio';
  }
  const start = env.browser.log.console.length;
  await quiet.goto(url);
  await s.waitFrame(quiet, 150);
  const play = s.scriptDowns('living_start.txt')[0];
  const at = await s.pagePoint(quiet, play.x, play.y);
  await quiet.click(at.x, at.y);
  await s.waitScreen(quiet, 'Level_screen');
  await s.settle(quiet);
  await quiet.key('Escape');
  await s.waitScreen(quiet, 'Main_screen');
  const audioWarnings = env.browser.log.console.slice(start)
    .filter((m) => m.type === 'warning' && /audio cannot start/.test(m.text));
  assert.equal(audioWarnings.length, 1);
  assert.equal(await quiet.evaluate(() => window.glintvale.audio()), 'off');
  await quiet.close();
});
