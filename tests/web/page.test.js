// The page in a desktop-sized window: it loads cleanly, draws the main
// screen as the desktop does, and takes the mouse, the back key, the
// browser's back button, the speaker button and being hidden.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const s = require('./support');

const env = s.session({ viewport: { width: 768, height: 1280 }, deviceScaleFactor: 1 });

test('the page loads and starts the game with no console error', async () => {
  const page = await env.browser.page();
  await page.goto(env.server.origin + '/');
  await s.waitScreen(page, 'Main_screen');
  await s.waitFrame(page, 30);
  assert.equal(await page.locator('#loading').isHidden(), true, 'the loading indicator goes');
  const first = await page.evaluate(() => window.glintvale.firstFrameMs);
  console.log(`time to the first frame: ${first.toFixed(0)} ms`);
  assert.deepEqual(s.errors(env.browser.log), []);
});

test('the main screen after 4 s looks as on the desktop', async () => {
  const page = await env.browser.page();
  await page.goto(env.server.origin + '/?frames=240');
  await s.waitFor(page, () => window.glintvale.finished());
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'glintvale-shot-'));
  const shot = path.join(dir, 'web_main_screen.png');
  await page.locator('#canvas').screenshot({ path: shot });
  const compare = s.requireFile(process.env.GLINTVALE_IMAGE_COMPARE ||
    path.join(s.root, 'build', 'debug', 'tests', 'desktop', 'glintvale-image-compare'),
  'the image comparison tool');
  const reference = path.join(s.root, 'tests', 'desktop', 'reference', 'main_screen.png');
  // Throws (with the tool's figures) when the pictures differ.
  const out = execFileSync(compare, [shot, reference, path.join(dir, 'diff.png')], { encoding: 'utf8' });
  console.log(out.trim());
});

test('the privacy page is behind the grown-ups\' check, and no address skips it', async () => {
  const page = await env.browser.page();
  for (const query of ['', '?parental_gate=off']) {
    await page.goto(env.server.origin + '/' + query);
    await s.waitFrame(page, 150);  // the main screen listens after 2 s
    const at = await s.pagePoint(page, 600, 512 + (50 - 512) * 0.85);
    const pages = env.browser.context.pages().length;
    await page.mouse.click(at.x, at.y);
    await s.settle(page, 60);
    assert.equal(env.browser.context.pages().length, pages, `the check comes first (${query || 'no query'})`);
  }
});

test('mouse, Escape and the back button move between the menus', async () => {
  const page = await env.browser.page();
  await page.goto(env.server.origin + '/');
  await s.waitFrame(page, 150);
  const play = s.scriptDowns('living_start.txt')[0];
  const playAt = await s.pagePoint(page, play.x, play.y);
  await page.mouse.click(playAt.x, playAt.y);
  await s.waitScreen(page, 'Level_screen');
  await s.settle(page);  // room selection listens after 2 s
  await page.keyboard.press('Escape');
  await s.waitScreen(page, 'Main_screen');
  await s.settle(page);
  await page.mouse.click(playAt.x, playAt.y);
  await s.waitScreen(page, 'Level_screen');
  await s.settle(page);
  // The browser's back button is the device back key: it leaves room
  // selection for the main screen, and the page stays.
  await page.goBack({ waitUntil: 'commit' }).catch(() => {});
  await s.waitScreen(page, 'Main_screen');
  assert.equal(new URL(page.url()).pathname, '/');
  assert.equal(await page.evaluate(() => typeof window.glintvale), 'object');
});

test('the speaker button pauses the music; a hidden page stops the game', async () => {
  const page = await env.browser.page();
  await page.goto(env.server.origin + '/');
  assert.equal(await page.evaluate(() => window.glintvale.audio()), 'waiting');
  await s.waitFrame(page, 150);
  const speaker = await s.pagePoint(page, 661, 512 + (864.26 - 512) * 0.85);
  await page.mouse.click(speaker.x - 200, speaker.y);  // a first touch anywhere starts the sound
  await s.waitFor(page, () => window.glintvale.audio() === 'running' && window.glintvale.musicPlaying());
  await page.mouse.click(speaker.x, speaker.y);
  await s.waitFor(page, () => !window.glintvale.musicPlaying());
  await page.mouse.click(speaker.x, speaker.y);
  await s.waitFor(page, () => window.glintvale.musicPlaying());

  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  const frozen = await page.evaluate(() => window.glintvale.frame());
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => window.glintvale.frame()), frozen, 'no frames while hidden');
  await setHidden(false);
  await s.waitFrame(page, frozen + 10);
  assert.deepEqual(s.errors(env.browser.log), []);
});

test('where audio cannot start the game plays silently after one warning', async () => {
  const quiet = await env.browser.context.newPage();
  await quiet.addInitScript(() => { delete window.AudioContext; delete window.webkitAudioContext; });
  const start = env.browser.log.console.length;
  await quiet.goto(env.server.origin + '/');
  await s.waitFrame(quiet, 150);
  const play = s.scriptDowns('living_start.txt')[0];
  const at = await s.pagePoint(quiet, play.x, play.y);
  await quiet.mouse.click(at.x, at.y);
  await s.waitScreen(quiet, 'Level_screen');
  await s.settle(quiet);
  await quiet.keyboard.press('Escape');
  await s.waitScreen(quiet, 'Main_screen');
  const audioWarnings = env.browser.log.console.slice(start)
    .filter((m) => m.type === 'warning' && /audio cannot start/.test(m.text));
  assert.equal(audioWarnings.length, 1);
  assert.equal(await quiet.evaluate(() => window.glintvale.audio()), 'off');
  await quiet.close();
});
