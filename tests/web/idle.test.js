// A still screen costs the page nothing: an animation frame with nothing
// new on the screen makes no GL call, so the browser composites nothing.
// The idle bench's switch (always_draw=1, the tests' copy of the site) draws
// every frame instead, as the loop did before, for its "before" figure.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const s = require('./support');

const { CAN, WHY } = s.driver;
const env = s.session({ width: 768, height: 1280, scale: 1 }, s.testSite);

// Counts what the game asks of the GL: clears and draws.
function countGlCalls() {
  window.glCalls = 0;
  for (const name of ['WebGLRenderingContext', 'WebGL2RenderingContext']) {
    const proto = window[name] && window[name].prototype;
    if (!proto) continue;
    for (const call of ['clear', 'drawElements', 'drawArrays']) {
      const original = proto[call];
      proto[call] = function (...args) {
        window.glCalls++;
        return original.apply(this, args);
      };
    }
  }
}

for (const { name, query, still } of [
  { name: 'room selection left alone draws nothing; the main screen draws while it sways', query: '', still: true },
  { name: 'with the bench\'s always_draw=1 room selection left alone draws every frame', query: '?always_draw=1',
    still: false },
]) {
  test(name, { skip: !CAN.initScript && WHY.initScript }, async () => {
    const page = await env.browser.newTab();
    await page.beforeScripts(countGlCalls);
    const glCallsOver = async (frames) => {
      const [calls, from] = await page.evaluate(() => [window.glCalls, window.glintvale.frame()]);
      await s.waitFrame(page, from + frames);
      return (await page.evaluate(() => window.glCalls)) - calls;
    };
    await page.goto(env.server.origin + '/' + query);
    await s.waitScreen(page, 'Main_screen', 20000);
    await s.settle(page);
    assert.ok(await glCallsOver(60) > 0, 'the main screen sways: it draws');

    const play = s.scriptDowns('living_start.txt')[0];
    const playAt = await s.pagePoint(page, play.x, play.y);
    await page.click(playAt.x, playAt.y);
    await s.waitScreen(page, 'Level_screen');
    await s.settle(page, 300);  // its tiles have come in and it listens
    const calls = await glCallsOver(120);
    if (still) assert.equal(calls, 0, 'room selection left alone: no GL call in 2 s of frames');
    // A picture (a clear at least) for every animation frame, which steps
    // at most 5 frames: 120 frames are 24 pictures or more.
    else assert.ok(calls >= 120 / 5, `drawing every frame: ${calls} GL calls in 120 frames`);
    assert.equal(await s.screen(page), 'Level_screen');
    await page.close();
  });
}
