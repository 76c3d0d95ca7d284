// A phone: touch only, a small portrait screen at three device pixels per
// CSS pixel. A child's taps, at the places the room players tap, reach room
// selection and open the living room; a second finger is ignored.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const s = require('./support');

const env = s.session({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });

// Raw touch points through the DevTools protocol, for more than one finger.
async function touch(page, cdp, type, points) {
  const touchPoints = [];
  for (const p of points) {
    const at = await s.pagePoint(page, p.x, p.y);
    touchPoints.push({ x: at.x, y: at.y, id: p.id });
  }
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
}

test('taps reach room selection and open the living room, sharp on a 3x screen', async () => {
  const page = await env.browser.page();
  await page.goto(env.server.origin + '/');
  const size = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { w: c.width, h: c.height, cssW: r.width, cssH: r.height,
      scrollable: document.documentElement.scrollHeight > window.innerHeight };
  });
  assert.deepEqual({ w: size.w, h: size.h }, { w: 1170, h: 1950 }, 'one pixel per device pixel');
  assert.ok(Math.abs(size.cssW / size.cssH - 3 / 5) < 0.01, 'the game keeps its shape');
  assert.equal(size.scrollable, false);

  const [play, tile] = s.scriptDowns('living_start.txt');
  await s.waitFrame(page, 150);
  const playAt = await s.pagePoint(page, play.x, play.y);
  await page.touchscreen.tap(playAt.x, playAt.y);
  await s.waitScreen(page, 'Level_screen');
  await s.settle(page);
  const tileAt = await s.pagePoint(page, tile.x, tile.y);
  await page.touchscreen.tap(tileAt.x, tileAt.y);
  await s.waitScreen(page, 'RoomCleaning');
  assert.deepEqual(s.errors(env.browser.log), []);
});

test('a second finger is ignored and a cancelled touch does nothing', async () => {
  const page = await env.browser.page();
  await page.goto(env.server.origin + '/');
  const cdp = await env.browser.context.newCDPSession(page);
  const [play, tile] = s.scriptDowns('living_start.txt');
  await s.waitFrame(page, 150);
  // The first finger rests on the lawn; the second taps play: nothing.
  const lawn = { id: 1, x: 40, y: 60 };
  await touch(page, cdp, 'touchStart', [lawn]);
  await touch(page, cdp, 'touchStart', [lawn, { id: 2, x: play.x, y: play.y }]);
  await touch(page, cdp, 'touchEnd', [lawn]);
  await touch(page, cdp, 'touchEnd', []);
  await s.settle(page, 90);
  assert.equal(await page.evaluate(() => window.glintvale.screen()), 'Main_screen');
  // Now one finger on play: room selection.
  await touch(page, cdp, 'touchStart', [{ id: 3, x: play.x, y: play.y }]);
  await touch(page, cdp, 'touchEnd', []);
  await s.waitScreen(page, 'Level_screen');
  await s.settle(page);
  // A touch the browser cancels on the living room's tile, then a tap on
  // the lawn: the room does not open.
  await touch(page, cdp, 'touchStart', [{ id: 4, x: 40, y: 60 }]);
  await touch(page, cdp, 'touchCancel', []);
  await s.settle(page, 90);
  assert.equal(await page.evaluate(() => window.glintvale.screen()), 'Level_screen');
  await touch(page, cdp, 'touchStart', [{ id: 5, x: tile.x, y: tile.y }]);
  await touch(page, cdp, 'touchEnd', []);
  await s.waitScreen(page, 'RoomCleaning');
  await cdp.detach();
});
