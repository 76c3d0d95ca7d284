// Whole rooms replayed in the browser from the scripts the room players
// write for the headless runtime: each must end on room selection. A room
// joins the list when its player writes a <room>_full.txt script.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const s = require('./support');

const ROOMS = ['living', 'bedroom', 'kitchen', 'garden', 'bathroom'];

// A small canvas: the rooms play side by side on a software rasteriser.
const env = s.session({ width: 360, height: 600, scale: 1 });

// Plays one room's script in `page` to its end.
async function replay(page, room) {
  const script = `${room}_full.txt`;
  s.requireFile(path.join(s.scripts, script), `the ${room} script`);
  await page.goto(`${env.server.origin}/?replay=/replays/${script}&frames=300`);
  await s.waitFor(page, () => !!window.glintvale && window.glintvale.finished(), null, 600000);
  assert.equal(await s.screen(page), 'Level_screen', room);
  const [frames, ms] = await page.evaluate(() => [window.glintvale.frame(), performance.now()]);
  console.log(`${s.driver.engine} ${room}: ${frames} frames in ${(ms / 1000).toFixed(1)} s`);
}

test('replayed scripts finish every room back to room selection', async () => {
  // The rooms play side by side, each in its own window, in real time.
  await Promise.all(ROOMS.map(async (room) => {
    const page = await env.browser.newTab();
    await replay(page, room);
    await page.close();
  }));
  assert.deepEqual(s.errors(env.browser.log), []);
});

test('a replay from another origin is refused', async () => {
  const page = await env.browser.newTab();
  const start = env.browser.log.console.length;
  await page.goto(`${env.server.origin}/?replay=${encodeURIComponent('http://example.invalid/x.txt')}`);
  await s.waitFor(page, () => /cannot start/.test(document.getElementById('message').textContent));
  const refused = (m) => m.type === 'error' && /replay refused/.test(m.text);
  await s.waitLog(page, env.browser.log, refused);
  assert.equal(env.browser.log.console.slice(start).filter(refused).length, 1);
  await page.close();
  env.browser.log.console = env.browser.log.console.filter((m) => !/replay refused/.test(m.text));
});
