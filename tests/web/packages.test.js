// The content in packages: the first screens come with only their own
// package, the rooms follow one at a time after the first frame, a room
// tile that is still coming keeps a child's tap and opens when its room is
// here, a tapped room comes before the others, and the server sends the
// precompressed copies to a browser that accepts them.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const s = require('./support');

// A proxy in front of the site that holds back every request whose path
// matches `held` until release() and records the order of the requests.
function holdingProxy(target, held) {
  const seen = [];
  let waiting = [];
  let holding = true;
  const server = http.createServer((req, res) => {
    seen.push(req.url.split('?')[0]);
    const pass = () => {
      const upstream = http.request({ host: '127.0.0.1', port: target, path: req.url, method: req.method,
        headers: req.headers }, (answer) => {
        res.writeHead(answer.statusCode, answer.headers);
        answer.pipe(res);
      });
      upstream.on('error', () => { res.statusCode = 502; res.end(); });
      req.pipe(upstream);
    };
    if (holding && held.test(req.url)) waiting.push(pass);
    else pass();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    origin: `http://127.0.0.1:${server.address().port}`,
    seen,
    release: () => {
      holding = false;
      waiting.forEach((pass) => pass());
      waiting = [];
    },
    stop: () => new Promise((r) => {
      if (server.closeAllConnections) server.closeAllConnections();
      server.close(r);
    }),
  })));
}

function packagesOf(dir) {
  const html = fs.readFileSync(path.join(dir, 'index.html'), 'utf8');
  return JSON.parse(/<script type="application\/json" id="glintvale-packages">([^<]*)<\/script>/.exec(html)[1]);
}

test('rooms follow the first frame; a tap on a coming room is kept, its room comes next and opens', async () => {
  const site = packagesOf(s.site);
  const server = await s.startServer(s.site);
  const proxy = await holdingProxy(Number(new URL(server.origin).port), /\/living-1x\./);
  const browser = await s.driver.open({ width: 768, height: 1280, scale: 1 });
  try {
    const page = await browser.page();
    await page.goto(proxy.origin + '/');
    await s.waitScreen(page, 'Main_screen');
    const file = (p) => '/' + site.packages[p].js;
    // The first frame needed neither a room nor the music (the menus'
    // extras come first after it, then the living room, held back here).
    const rooms = Object.keys(site.packages).filter((p) => !/^(start|extras)-/.test(p));
    for (const until = Date.now() + 60000; !proxy.seen.includes(file('living-1x'));) {
      assert.ok(Date.now() < until, 'the living room is asked for after the first frame');
      await s.driver.sleep(50);
    }
    for (const p of rooms.filter((r) => r !== 'living-1x')) {
      assert.ok(!proxy.seen.includes(file(p)), `${p} asked for while the living room is on its way`);
    }

    // Room selection: the kitchen (which needs the living room's tools)
    // shows that it is coming, and a tap on it is kept.
    const [play] = s.scriptDowns('living_start.txt');
    const [, kitchen] = s.scriptDowns('kitchen_start.txt');
    await s.waitFrame(page, 150);
    const playAt = await s.pagePoint(page, play.x, play.y);
    await page.tap(playAt.x, playAt.y);
    await s.waitScreen(page, 'Level_screen');
    await s.settle(page);
    const kitchenAt = await s.pagePoint(page, kitchen.x, kitchen.y);
    await page.tap(kitchenAt.x, kitchenAt.y);
    await s.settle(page, 120);
    assert.equal(await s.screen(page), 'Level_screen', 'the kitchen cannot open before it is here');

    proxy.release();
    await s.waitScreen(page, 'KitchenView');
    // The tapped room came straight after the living room, before the music.
    const order = proxy.seen.filter((f) => rooms.some((p) => f === file(p)));
    assert.deepEqual(order.slice(0, 2), [file('living-1x'), file('kitchen-1x')]);
    await s.waitFor(page, () => window.glintvale.offline() === 'kept');
    assert.deepEqual(s.errors(browser.log), []);
  } finally {
    await browser.close();
    await proxy.stop();
    await server.stop();
  }
});

test('the server sends a compressed copy to a browser that accepts it, and the file itself otherwise or when the copy is stale', async () => {
  const server = await s.startServer(s.site);
  try {
    const site = packagesOf(s.site);
    const names = [site.code.wasm, site.code.js, site.packages['start-1x'].data];
    const get = (name, accept) => new Promise((resolve, reject) => {
      http.get(`${server.origin}/${name}`, { headers: accept === null ? {} : { 'accept-encoding': accept } }, (r) => {
        const chunks = [];
        r.on('data', (c) => chunks.push(c));
        r.on('end', () => resolve({ headers: r.headers, body: Buffer.concat(chunks) }));
      }).on('error', reject);
    });
    const cases = [
      { accept: 'gzip, deflate, br', coding: 'br' },
      { accept: 'gzip', coding: 'gzip' },
      { accept: 'br;q=0, gzip;q=1', coding: 'gzip' },
      { accept: 'identity', coding: undefined },
      { accept: null, coding: undefined },
    ];
    for (const name of names) {
      const whole = fs.readFileSync(path.join(s.site, name));
      for (const c of cases) {
        const r = await get(name, c.accept);
        const what = `${name} for "${c.accept}"`;
        assert.equal(r.headers['content-encoding'], c.coding, what);
        assert.equal(r.headers.vary, 'Accept-Encoding', what);
        const copy = c.coding ? fs.readFileSync(path.join(s.site, name + (c.coding === 'br' ? '.br' : '.gz'))) : whole;
        assert.ok(r.body.equals(copy), `${what}: the bytes of the copy`);
        assert.equal(Number(r.headers['content-length']), copy.length, what);
      }
    }
    // A copy older than its file is of another version: the file goes.
    const os = require('node:os');
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'glintvale-stale-'));
    fs.writeFileSync(path.join(dir, 'a.js'), 'let changed = true;');
    fs.writeFileSync(path.join(dir, 'a.js.br'), require('node:zlib').brotliCompressSync('let before = 1;'));
    fs.utimesSync(path.join(dir, 'a.js.br'), new Date(2000, 0, 1), new Date(2000, 0, 1));
    const stale = await s.startServer(dir, { page: false });
    try {
      const r = await new Promise((resolve, reject) => {
        http.get(`${stale.origin}/a.js`, { headers: { 'accept-encoding': 'br' } }, (res) => {
          const chunks = [];
          res.on('data', (c) => chunks.push(c));
          res.on('end', () => resolve({ headers: res.headers, body: Buffer.concat(chunks).toString() }));
        }).on('error', reject);
      });
      assert.equal(r.headers['content-encoding'], undefined, 'a stale copy');
      assert.equal(r.body, 'let changed = true;');
    } finally {
      await stale.stop();
      fs.rmSync(dir, { recursive: true, force: true });
    }

    // The copies are the file: they decode to its very bytes.
    const zlib = require('node:zlib');
    for (const name of names) {
      const whole = fs.readFileSync(path.join(s.site, name));
      assert.ok(zlib.gunzipSync(fs.readFileSync(path.join(s.site, name + '.gz'))).equals(whole), name);
      assert.ok(zlib.brotliDecompressSync(fs.readFileSync(path.join(s.site, name + '.br'))).equals(whole), name);
    }
  } finally {
    await server.stop();
  }
});
