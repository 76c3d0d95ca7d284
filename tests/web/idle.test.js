// A still screen costs the page nothing: an animation frame with nothing
// new on the screen makes no GL call, so the browser composites nothing.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const s = require('./support');

const { CAN, WHY } = s.driver;
const env = s.session({ width: 768, height: 1280, scale: 1 });

test('room selection left alone draws nothing; the main screen draws while it sways', {
  skip: !CAN.initScript && WHY.initScript,
}, async () => {
  const page = await env.browser.newTab();
  // Counts what the game asks of the GL: clears and draws.
  await page.beforeScripts(() => {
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
  });
  const glCallsOver = async (frames) => {
    const [calls, from] = await page.evaluate(() => [window.glCalls, window.glintvale.frame()]);
    await s.waitFrame(page, from + frames);
    return (await page.evaluate(() => window.glCalls)) - calls;
  };
  await page.goto(env.server.origin + '/');
  await s.waitScreen(page, 'Main_screen', 20000);
  await s.settle(page);
  assert.ok(await glCallsOver(60) > 0, 'the main screen sways: it draws');

  const play = s.scriptDowns('living_start.txt')[0];
  const playAt = await s.pagePoint(page, play.x, play.y);
  await page.click(playAt.x, playAt.y);
  await s.waitScreen(page, 'Level_screen');
  await s.settle(page, 300);  // its tiles have come in and it listens
  assert.equal(await glCallsOver(120), 0, 'room selection left alone: no GL call in 2 s of frames');
  assert.equal(await s.screen(page), 'Level_screen');
  await page.close();
});
