// Whole rooms replayed in the browser from the scripts the room players
// write for the headless runtime: each must end on room selection. A room
// joins the list when its player writes a <room>_full.txt script.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const s = require('./support');

const ROOMS = ['living', 'bedroom', 'kitchen', 'garden', 'bathroom'];

// A small canvas: the rooms play side by side on a software rasteriser.
const env = s.session({ viewport: { width: 360, height: 600 }, deviceScaleFactor: 1 });

test('replayed scripts finish every room back to room selection', async () => {
  // The rooms play side by side, each in its own tab, in real time.
  await Promise.all(ROOMS.map(async (room) => {
    const script = `${room}_full.txt`;
    s.requireFile(require('node:path').join(s.scripts, script), `the ${room} script`);
    const page = await env.browser.context.newPage();
    await page.goto(`${env.server.origin}/?replay=/replays/${script}&frames=300`);
    await s.waitFor(page, () => window.glintvale && window.glintvale.finished(), null, 240000);
    assert.equal(await page.evaluate(() => window.glintvale.screen()), 'Level_screen', room);
    const [frames, ms] = await page.evaluate(() => [window.glintvale.frame(), performance.now()]);
    console.log(`${room}: ${frames} frames in ${(ms / 1000).toFixed(1)} s`);
    await page.close();
  }));
  assert.deepEqual(s.errors(env.browser.log), []);
});

test('a replay from another origin is refused', async () => {
  const page = await env.browser.context.newPage();
  const refused = page.waitForEvent('console', (m) => m.type() === 'error' && /replay refused/.test(m.text()));
  await page.goto(`${env.server.origin}/?replay=${encodeURIComponent('http://example.invalid/x.txt')}`);
  await refused;
  assert.match(await page.locator('#message').textContent(), /cannot start/);
  await page.close();
  env.browser.log.console = env.browser.log.console.filter((m) => !/replay refused/.test(m.text));
});
