// What a visit leaves behind: the settings in IndexedDB, read back at the
// next visit (a damaged record reads as defaults), and an offline copy of
// the whole game after the first load.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const s = require('./support');

const env = s.session({ width: 480, height: 800, scale: 1 });

// The settings record as the page keeps it (null when there is none).
const readRecord = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const req = indexedDB.open('glintvale', 1);
  req.onupgradeneeded = () => req.result.createObjectStore('settings');
  req.onerror = () => reject(req.error);
  req.onsuccess = () => {
    const get = req.result.transaction('settings').objectStore('settings').get('settings.kv');
    get.onsuccess = () => { req.result.close(); resolve(get.result === undefined ? null : get.result); };
    get.onerror = () => reject(get.error);
  };
}));
const writeRecord = (page, text) => page.evaluate((t) => new Promise((resolve, reject) => {
  const req = indexedDB.open('glintvale', 1);
  req.onerror = () => reject(req.error);
  req.onsuccess = () => {
    const tx = req.result.transaction('settings', 'readwrite');
    tx.objectStore('settings').put(t, 'settings.kv');
    tx.oncomplete = () => { req.result.close(); resolve(); };
    tx.onerror = () => reject(tx.error);
  };
}), text);

// Loads the page and waits until the game's launch has written its store
// and the visit's content has all arrived (leaving a page mid-download makes
// Firefox log an error for the worker's interrupted answer).
const loaded = (page) => s.waitFor(page, () => !!window.glintvale && window.glintvale.storeWrites() >= 1 &&
  ['kept', 'failed'].includes(window.glintvale.offline()));
async function visit(page, url = env.server.origin + '/') {
  await page.goto(url);
  await loaded(page);
}

test('settings survive a reload (the music choice too); a damaged record reads as defaults', async () => {
  const page = await env.browser.page();
  await visit(page);
  const first = await readRecord(page);
  assert.match(first, /^glintvale-settings 1\n/);
  assert.match(first, /b isRequestedHint=0/);
  assert.match(first, /f adScaleRatio=1/);

  // A hint credit granted in an earlier visit is still there after the
  // game has read the store and written it again at launch.
  await writeRecord(page, first + 'i totalHint=5\n');
  await visit(page);
  assert.match(await readRecord(page), /i totalHint=5/);

  // The speaker button's choice is kept: music off stays off.
  await s.waitFrame(page, 150);
  const speaker = await s.pagePoint(page, 661, 512 + (864.26 - 512) * 0.85);
  await page.click(speaker.x, speaker.y);
  await s.waitFor(page, () => window.glintvale.audio() === 'running' && !window.glintvale.musicPlaying());
  await s.waitFor(page, () => window.glintvale.storeWrites() >= 2);
  assert.match(await readRecord(page), /i sound=0/);
  await visit(page);
  await s.waitFrame(page, 150);
  await page.click(speaker.x - 200, speaker.y);  // a first touch: the sound starts, the music does not
  await s.waitFor(page, () => window.glintvale.audio() === 'running');
  await s.settle(page, 30);
  assert.equal(await page.evaluate(() => window.glintvale.musicPlaying()), false);

  const warnings = env.browser.log.console.length;
  await writeRecord(page, 'glintvale-settings 1\nthis is not a setting\ni totalHint=9\n');
  await visit(page);
  const after = await readRecord(page);
  assert.doesNotMatch(after, /totalHint/, 'nothing of the damaged record is kept');
  assert.match(after, /b isRequestedHint=0/);
  const damaged = env.browser.log.console.slice(warnings).filter((m) => /damaged/.test(m.text));
  assert.equal(damaged.length, 1);
  assert.equal(damaged[0].type, 'warning');
  assert.deepEqual(s.errors(env.browser.log), []);
});

test('settings last through five further visits, reloads among them', async () => {
  const page = await env.browser.page();
  await visit(page);
  await writeRecord(page, (await readRecord(page)).replace(/i totalHint=\d+\n/, '') + 'i totalHint=7\n');
  for (let i = 1; i <= 5; i++) {
    if (i % 2) {
      await page.reload();
      await loaded(page);
    } else {
      await visit(page);
    }
    assert.match(await readRecord(page), /i totalHint=7/, `visit ${i}`);
  }
  assert.deepEqual(s.errors(env.browser.log), []);
});

test('after its first load the game works offline', async () => {
  const page = await env.browser.page();
  await visit(page);
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  if (!(await page.evaluate(() => !!navigator.serviceWorker.controller))) await visit(page);
  assert.equal(await page.evaluate(() => !!navigator.serviceWorker.controller), true);
  await s.waitFor(page, () => window.glintvale.offline() === 'kept');
  const served = env.server.requests().length;
  await env.server.stop();
  // The server is gone: nothing can be fetched, so the game that starts
  // comes whole from the offline copy.
  await page.reload();
  await s.waitScreen(page, 'Main_screen');
  await s.settle(page, 60);
  assert.equal(env.server.requests().length, served);
  assert.deepEqual(s.errors(env.browser.log), []);
});
