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

// The record's text as a poll sees it: '' while it cannot be read.
const recordNow = (page) => page.evaluate(() => new Promise((resolve) => {
  let req;
  try { req = indexedDB.open('glintvale', 1); } catch (e) { resolve('open: ' + e.name); return; }
  req.onupgradeneeded = () => req.result.createObjectStore('settings');
  req.onerror = () => resolve('error: ' + (req.error && req.error.name));
  req.onblocked = () => resolve('blocked');
  req.onsuccess = () => {
    try {
      const get = req.result.transaction('settings').objectStore('settings').get('settings.kv');
      get.onsuccess = () => { req.result.close(); resolve(get.result || ''); };
      get.onerror = () => { req.result.close(); resolve('get: ' + (get.error && get.error.name)); };
    } catch (e) {
      req.result.close();
      resolve('read: ' + e.name);
    }
  };
}));
async function untilRecord(page, pattern) {
  const end = Date.now() + 60000;
  let last;
  while (!pattern.test(last = await recordNow(page))) {
    if (Date.now() > end) throw new Error(`the record never matched ${pattern}: ${JSON.stringify(last)}`);
    await s.driver.sleep(100);
  }
}

// The speaker button (music on and off), once the main screen listens.
async function speaker(page) {
  await s.waitFrame(page, 150);
  return s.pagePoint(page, 661, 512 + (864.26 - 512) * 0.85);
}
const warningsSince = (start, pattern) =>
  env.browser.log.console.slice(start).filter((m) => m.type === 'warning' && pattern.test(m.text));

test('a full store: one warning, the game plays on with its settings, and writes them once there is room', async () => {
  const page = await env.browser.page();
  await visit(page);
  const at = await speaker(page);
  await page.click(at.x, at.y);  // the first touch starts the sound and switches the music off
  await s.waitFor(page, () => window.glintvale.audio() === 'running' && !window.glintvale.musicPlaying());
  await s.waitFor(page, () => window.glintvale.storeWrites() >= 2);
  assert.match(await readRecord(page), /i sound=0/);
  const start = env.browser.log.console.length;
  // Every write fails as a full store's does: the transaction aborts with
  // QuotaExceededError.
  await page.evaluate(() => {
    const put = IDBObjectStore.prototype.put;
    window.realPut = put;
    IDBObjectStore.prototype.put = function(...args) {
      const request = put.apply(this, args);
      const tx = this.transaction;
      Object.defineProperty(tx, 'error', { value: new DOMException('The quota has been exceeded.', 'QuotaExceededError') });
      tx.abort();
      return request;
    };
  });
  await page.click(at.x, at.y);  // music on
  await s.waitFor(page, () => window.glintvale.musicPlaying());
  await s.settle(page, 30);
  await page.click(at.x, at.y);  // off
  await s.waitFor(page, () => !window.glintvale.musicPlaying());
  await page.click(at.x, at.y);  // on again: the game keeps the choice for the visit
  await s.waitFor(page, () => window.glintvale.musicPlaying());
  await s.settle(page, 30);
  assert.equal(await s.screen(page), 'Main_screen');
  assert.equal(warningsSince(start, /storage is full \(QuotaExceededError\)/).length, 1, 'one warning');
  // There is room again: the last choice reaches the record with no
  // further touch.
  await page.evaluate(() => { IDBObjectStore.prototype.put = window.realPut; });
  await untilRecord(page, /i sound=1/);

  assert.equal(warningsSince(start, /storage is full/).length, 1, 'still one warning');
  assert.deepEqual(s.errors(env.browser.log), []);
});

test('settings cleared during the visit are written again, and later choices kept, after one warning', async () => {
  const page = await env.browser.page();
  await visit(page);
  const at = await speaker(page);
  const start = env.browser.log.console.length;
  // What clearing the site's data does to the page's open database: the
  // browser's own in Chromium; elsewhere another page deleting it.
  if (s.driver.engine === 'chromium') {
    const cdp = await page.raw.createCDPSession();
    await cdp.send('Storage.clearDataForOrigin', { origin: env.server.origin, storageTypes: 'indexeddb' });
    await cdp.detach();
  } else {
    await page.evaluate(() => new Promise((resolve, reject) => {
      const del = indexedDB.deleteDatabase('glintvale');
      del.onsuccess = () => resolve(true);
      del.onerror = () => reject(del.error);
    }));
  }
  // The settings the game has are written again, at once.
  await untilRecord(page, /^glintvale-settings 1\n/);

  // A later choice is kept too.
  await page.click(at.x, at.y);  // first touch: the sound starts, the music goes off
  await s.waitFor(page, () => window.glintvale.audio() === 'running' && !window.glintvale.musicPlaying());
  await untilRecord(page, /i sound=0/);

  assert.ok(warningsSince(start, /closed the settings store/).length <= 1, 'at most one warning');
  assert.equal(await s.screen(page), 'Main_screen');
  assert.deepEqual(s.errors(env.browser.log), [], 'no uncaught InvalidStateError');
});

test('a database of the same name without its store: one warning, and the game plays with settings for the visit', async () => {
  const page = await env.browser.page();
  // Something else on this origin made a "glintvale" database at version 1
  // with no store of ours.
  await page.goto(env.server.origin + '/privacy.html');
  await page.evaluate(() => new Promise((resolve, reject) => {
    const del = indexedDB.deleteDatabase('glintvale');
    del.onerror = () => reject(del.error);
    del.onsuccess = () => {
      const req = indexedDB.open('glintvale', 1);
      req.onerror = () => reject(req.error);
      req.onsuccess = () => { req.result.close(); resolve(true); };
    };
  }));
  const start = env.browser.log.console.length;
  await page.goto(env.server.origin + '/');
  await s.waitScreen(page, 'Main_screen');
  const at = await speaker(page);
  await page.click(at.x, at.y);
  await s.waitFor(page, () => window.glintvale.audio() === 'running' && !window.glintvale.musicPlaying());
  await s.settle(page, 30);
  assert.equal(warningsSince(start, /no "settings" store/).length, 1, 'one warning');
  // The other database is left as it was.
  assert.deepEqual(await page.evaluate(() => new Promise((resolve) => {
    const req = indexedDB.open('glintvale');
    req.onsuccess = () => {
      const seen = { version: req.result.version, stores: [...req.result.objectStoreNames] };
      req.result.close();
      resolve(seen);
    };
  })), { version: 1, stores: [] });
  assert.deepEqual(s.errors(env.browser.log), []);
  // Put back for the tests after this one.
  await page.evaluate(() => new Promise((resolve) => {
    const del = indexedDB.deleteDatabase('glintvale');
    del.onsuccess = () => resolve(true);
  }));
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
  // The page by its other name too, as a bookmark may hold it.
  await page.goto(env.server.origin + '/index.html');
  await s.waitScreen(page, 'Main_screen');
  await s.settle(page, 30);
  assert.equal(env.server.requests().length, served);
  assert.deepEqual(s.errors(env.browser.log), []);
});
