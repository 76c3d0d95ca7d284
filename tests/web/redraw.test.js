// An animated screen draws only where its picture moved, over what the
// canvas kept of the last one: the picture must be the one drawn whole,
// byte for byte. The game is held and played on a few frames at a time;
// each time the canvas's pixels as drawn are read back, the same frame is
// drawn again whole (window.glintvale.drawWhole) and read back, and the two
// compared. The main screen sways and dusts, room selection settles, the
// living room's hint hand moves; the window is shrunk on the way.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const s = require('./support');

// Not the picture's own 768 × 1280: a scaled picture rounds its edges.
const env = s.session({ width: 480, height: 800, scale: 1 }, s.testSite);

// In the page: the drawing buffer as drawn, then drawn whole, compared.
function compareWithWhole() {
  const c = document.getElementById('canvas');
  const gl = c.getContext('webgl') || c.getContext('experimental-webgl');
  const read = () => {
    const px = new Uint8Array(c.width * c.height * 4);
    gl.readPixels(0, 0, c.width, c.height, gl.RGBA, gl.UNSIGNED_BYTE, px);
    return new Uint32Array(px.buffer);
  };
  const redrawn = window.glintvale.redrawn();
  const asDrawn = read();
  window.glintvale.drawWhole();
  const whole = read();
  let differ = 0, first = -1;
  for (let i = 0; i < whole.length; i++) {
    if (asDrawn[i] !== whole[i] && differ++ === 0) first = i;
  }
  return { redrawn, redrawnWhole: window.glintvale.redrawn(), differ,
    first: first < 0 ? null : [first % c.width, Math.floor(first / c.width)], screen: window.glintvale.screen(),
    frame: window.glintvale.frame() };
}

test('pictures drawn only where they changed are the pictures drawn whole', async () => {
  const page = await env.browser.newTab();
  await page.goto(env.server.origin + '/?hold_at=2');
  await s.waitFor(page, () => !!window.glintvale && window.glintvale.held());
  const playOn = async (n) => {
    const to = (await s.frame(page)) + n;
    await page.evaluate((k) => window.glintvale.playOn(k), n);
    await s.waitFor(page, (f) => window.glintvale.held() && window.glintvale.frame() >= f, to);
  };
  const partial = {};
  let checked = 0;
  // `count` checks `every` frames apart.
  const check = async (count, every) => {
    for (let i = 0; i < count; i++) {
      await playOn(every);
      const r = await page.evaluate(compareWithWhole);
      checked++;
      assert.equal(r.differ, 0, `${r.screen} frame ${r.frame}: ${r.differ} pixels differ from the picture ` +
        `drawn whole, the first at ${JSON.stringify(r.first)} from the bottom (${r.redrawn} of it redrawn)`);
      assert.equal(r.redrawnWhole, 1, 'drawWhole draws the whole picture');
      if (r.redrawn < 1) partial[r.screen] = (partial[r.screen] || 0) + 1;
    }
  };
  const tap = async (name, index) => {
    const at = s.scriptDowns('living_start.txt')[index];
    const p = await s.pagePoint(page, at.x, at.y);
    await page.click(p.x, p.y);
    for (let i = 0; i < 60 && (await s.screen(page)) !== name; i++) await playOn(5);
    assert.equal(await s.screen(page), name);
  };

  assert.equal(await s.screen(page), 'Main_screen');
  await check(40, 3);
  // A window shrunk while held: the new canvas size, which the browser
  // cleared, is drawn at once and whole; then in part again.
  const height = () => page.evaluate(() => document.getElementById('canvas').height);
  await playOn(3);
  assert.ok(await page.evaluate(() => window.glintvale.redrawn()) < 1, 'the main screen is drawn in part');
  const was = await height();
  await page.setViewport(360, 600, 1);
  await s.waitFor(page, (h) => document.getElementById('canvas').height !== h, was);
  assert.equal(await page.evaluate(() => window.glintvale.redrawn()), 1, 'a new canvas size is drawn whole');
  await check(20, 3);
  await playOn(60);  // screens listen 2 s after they open
  await tap('Level_screen', 0);
  await check(20, 3);
  await playOn(150);
  // The living room's tile (its package may still be on its way: the tap
  // is kept until it is here).
  const at = s.scriptDowns('living_start.txt')[1];
  const p = await s.pagePoint(page, at.x, at.y);
  await page.click(p.x, p.y);
  for (let i = 0; i < 200 && ['Level_screen', 'Main_screen'].includes(await s.screen(page)); i++) await playOn(5);
  assert.ok(!['Level_screen', 'Main_screen'].includes(await s.screen(page)), 'the living room opened');
  await check(60, 5);
  console.log(`${s.driver.engine}: ${checked} pictures compared, drawn in part: ${JSON.stringify(partial)}`);
  assert.ok((partial.Main_screen || 0) >= 20, 'the main screen\'s sway and dust are drawn in part');
  assert.ok((partial.RoomCleaning || 0) >= 20, 'the room\'s hint hand is drawn in part');
  assert.deepEqual(s.errors(env.browser.log), []);
  await page.close();
});
