// Turns and resizes of the page: the picture after them (they cross between
// the 1x and 2x art) must be the picture of a page opened at the last size,
// at the same frame. The game stops on that frame (?frames=N), so both
// pictures hold still; both come from the same browser, so they must agree
// nearly pixel for pixel. The game holds while the page turns (the test
// site's hold_at), so the turns land on the same frames however long the
// browser takes for them.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const s = require('./support');

const { CAN } = s.driver;
const FRAMES = 600;
const HOLD = 30;  // the first turn's frame
const PLAY = 10;  // frames played between two turns

// The canvas has been laid out for the window: the 3 : 5 shape that fits,
// one pixel per device pixel.
async function waitLayout(page, size) {
  await s.waitFor(page, (want) => {
    const c = document.getElementById('canvas');
    const fit = Math.min(innerHeight, innerWidth * 5 / 3) * devicePixelRatio;
    return (!want.exact || (innerWidth === want.w && innerHeight === want.h)) && Math.abs(c.height - fit) <= 2;
  }, { ...size, exact: CAN.exactViewport });
}

// One test file's case: { name, scale, start: { w, h }, steps: [{ w, h }, ...] },
// sizes in CSS pixels. Each case is a file of its own: they run side by side.
function turnTest(c) {
  const env = s.session({ width: c.start.w, height: c.start.h, scale: c.scale, touch: c.scale > 1 }, s.testSite);
  test(`${c.name} draws as a page opened at its last size`, async () => {
    const page = await env.browser.page();
    await page.goto(`${env.server.origin}/?frames=${FRAMES}&hold_at=${HOLD}`);
    await waitLayout(page, c.start);
    const held = () => s.waitFor(page, () => !!window.glintvale && window.glintvale.held());
    await held();
    for (const [i, step] of c.steps.entries()) {
      await page.setViewport(step.w, step.h, c.scale);
      await waitLayout(page, step);
      assert.equal(await s.frame(page), HOLD + i * PLAY, 'the game held while the page turned');
      await page.evaluate((n) => window.glintvale.playOn(n), PLAY);
      await held();
    }
    await page.evaluate(() => window.glintvale.playOn(0));
    await s.waitFor(page, () => !!window.glintvale && window.glintvale.finished());
    const turned = await s.canvasShot(page, 'turned');

    // The same window opened afresh at the size it was turned to: a second
    // window or a browser opened at that size can end a little off it
    // (WebKitGTK's window sizes are not exact), and WebKit's element
    // screenshot of such a browser's canvas came back black now and then.
    const end = c.steps[c.steps.length - 1];
    const before = env.browser.log.console.length;
    await page.goto(`${env.server.origin}/?frames=${FRAMES}`);
    await waitLayout(page, end);
    await s.waitFor(page, () => !!window.glintvale && window.glintvale.finished());
    const opened = await s.canvasShot(page, 'opened');
    assert.deepEqual(s.errors({ console: env.browser.log.console.slice(before) }), []);
    console.log(`${s.driver.engine}, ${c.name}: ${s.compareImages(turned, opened, true)}`);
  });
}

// A phone at 3 device pixels per pixel (WebKitGTK: the whole browser at
// GDK_SCALE=3, and a window no narrower than its smallest width).
const phone = CAN.exactViewport ? { w: 390, h: 844 } : { w: 450, h: 844 };
const landscape = { w: phone.h, h: phone.w };

module.exports = { turnTest, phone, landscape };
