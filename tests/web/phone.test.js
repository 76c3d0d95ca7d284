// A phone: touch only, a small portrait screen at three device pixels per
// CSS pixel. A child's taps, at the places the room players tap, reach room
// selection and open the living room; a second finger is ignored, unless
// the first is a palm resting on the bottom edge and the second moves.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const s = require('./support');

const { CAN, WHY } = s.driver;
const env = s.session({ width: 390, height: 844, scale: 3, touch: true });

test('taps reach room selection and open the living room, sharp on a 3x screen', async () => {
  const page = await env.browser.page();
  await page.goto(env.server.origin + '/');
  const size = await s.canvasSize(page);
  assert.equal(size.dpr, 3);
  if (CAN.exactViewport) {
    assert.deepEqual({ w: size.w, h: size.h }, { w: 1170, h: 1950 }, 'one pixel per device pixel');
  } else {
    // The window cannot be a phone's width: the canvas still has one
    // pixel per device pixel of its place.
    console.log(`${s.driver.engine}: the page is ${size.innerW} x ${size.innerH}, not 390 x 844`);
    assert.equal(size.w, Math.round(size.cssW * 3));
  }
  assert.ok(Math.abs(size.cssW / size.cssH - 3 / 5) < 0.01, 'the game keeps its shape');
  assert.equal(size.scrollable, false);
  if (!CAN.touch) console.log(`${s.driver.engine}: ${WHY.touch}`);

  const [play, tile] = s.scriptDowns('living_start.txt');
  await s.waitFrame(page, 150);
  const playAt = await s.pagePoint(page, play.x, play.y);
  await page.tap(playAt.x, playAt.y);
  await s.waitScreen(page, 'Level_screen');
  await s.settle(page);
  const tileAt = await s.pagePoint(page, tile.x, tile.y);
  await page.tap(tileAt.x, tileAt.y);
  await s.waitScreen(page, 'RoomCleaning');
  assert.deepEqual(s.errors(env.browser.log), []);
});

test('a second finger is ignored and a cancelled touch frees the finger', { skip: !CAN.multiTouch && WHY.multiTouch },
  async (t) => {
    const page = await env.browser.page();
    await page.goto(env.server.origin + '/');
    const [play, tile] = s.scriptDowns('living_start.txt');
    const at = (p) => s.pagePoint(page, p.x, p.y);
    const fingers = page.fingers();
    await s.waitFrame(page, 150);
    // The first finger rests on the lawn; the second taps play: nothing.
    const lawn = await at({ x: 40, y: 60 });
    const playAt = await at(play);
    await fingers.down(1, lawn.x, lawn.y);
    await fingers.down(2, playAt.x, playAt.y);
    await fingers.up(2);
    await fingers.up(1);
    await s.settle(page, 90);
    assert.equal(await s.screen(page), 'Main_screen');
    // Now one finger on play: room selection.
    await fingers.down(3, playAt.x, playAt.y);
    await fingers.up(3);
    await s.waitScreen(page, 'Level_screen');
    await s.settle(page);
    const tileAt = await at(tile);
    if (CAN.cancelTouch) {
      // A touch the browser cancels frees the finger: the next one is
      // taken.
      await fingers.down(4, lawn.x, lawn.y);
      await fingers.cancel();
      await s.settle(page, 90);
      assert.equal(await s.screen(page), 'Level_screen');
    } else {
      t.diagnostic(`${s.driver.engine}: ${WHY.cancelTouch}`);
    }
    await fingers.down(5, tileAt.x, tileAt.y);
    await fingers.up(5);
    await s.waitScreen(page, 'RoomCleaning');
    await fingers.done();
  });

test('a palm resting on the bottom edge gives way to a finger that moves', { skip: !CAN.multiTouch && WHY.multiTouch },
  async () => {
    const page = await env.browser.page();
    await page.goto(env.server.origin + '/');
    const [play] = s.scriptDowns('living_start.txt');
    const at = (p) => s.pagePoint(page, p.x, p.y);
    const fingers = page.fingers();
    const before = env.browser.log.console.length;  // earlier tests own what came before
    await s.waitFrame(page, 150);
    // The palm lies still on the lawn, low on the screen; a finger goes
    // down on play and slides a little way: the finger presses play.
    const palm = await at({ x: 40, y: 40 });
    await fingers.down(1, palm.x, palm.y);
    const start = await at(play);
    await fingers.down(2, start.x, start.y);
    for (const dx of [10, 20, 30]) {
      const p = await at({ x: play.x + dx, y: play.y });
      await fingers.move(2, p.x, p.y);
    }
    await fingers.up(2);
    await s.waitScreen(page, 'Level_screen');
    await fingers.up(1);
    await fingers.done();
    assert.deepEqual(s.errors({ console: env.browser.log.console.slice(before) }), []);
  });

test('a landscape phone with a notch and a home indicator: the picture stays inside the safe area', {
  skip: s.driver.engine !== 'chromium' && 'only Chromium\'s DevTools protocol can give a page a safe area',
}, async () => {
  const browser = await s.driver.open({ width: 844, height: 390, scale: 3, touch: true });
  try {
    const page = await browser.page();
    const cdp = await page.raw.createCDPSession();
    const insets = { top: 0, left: 47, bottom: 21, right: 47 };
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
    await page.goto(env.server.origin + '/');
    await s.waitScreen(page, 'Main_screen');
    const r = await page.evaluate(() => {
      const b = document.getElementById('canvas').getBoundingClientRect();
      return { left: b.left, top: b.top, right: b.right, bottom: b.bottom, w: innerWidth, h: innerHeight };
    });
    assert.ok(r.bottom <= r.h - insets.bottom + 0.5, `the picture ends at ${r.bottom}, under the home indicator`);
    assert.ok(r.left >= insets.left - 0.5 && r.right <= r.w - insets.right + 0.5, `the picture is at ${r.left}–${r.right}`);
    assert.ok(r.bottom - r.top >= r.h - insets.top - insets.bottom - 1, 'it still fills the safe area\'s height');
    await cdp.detach();
  } finally {
    await browser.close();
  }
});
