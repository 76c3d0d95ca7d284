// Shared by the browser tests: the site served on localhost, the browser of
// GLINTVALE_BROWSER through driver.js, the page's console and request log,
// and fingers at design positions of the game's canvas.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const assert = require('node:assert/strict');
const driver = require('./driver');

const root = path.resolve(__dirname, '..', '..');
const site = process.env.GLINTVALE_WEB_SITE || path.join(root, 'build', 'web', 'site');
// The tests' own copy of the site, whose address may switch the grown-ups'
// check off (?parental_gate=off); the shipped site ignores that.
const testSite = process.env.GLINTVALE_WEB_TEST_SITE || path.join(path.dirname(site), 'test-site');
// The room players' scripts (glintvale-room-scripts writes them).
const scripts = process.env.GLINTVALE_WEB_SCRIPTS ||
  path.join(root, 'build', 'debug', 'tests', 'room_images', 'scripts');
const compareTool = () => requireFile(process.env.GLINTVALE_IMAGE_COMPARE ||
  path.join(root, 'build', 'debug', 'tests', 'desktop', 'glintvale-image-compare'), 'the image comparison tool');

function requireFile(file, what) {
  if (!fs.existsSync(file)) throw new Error(`${what} is missing: ${file}`);
  return file;
}

// What a built site's page loads: its code and content packages, as its
// index.html names them ({ code: { js, wasm }, packages: { name: { js, data } } }).
function siteFiles(dir = site) {
  const page = fs.readFileSync(path.join(dir, 'index.html'), 'utf8');
  const m = /<script type="application\/json" id="glintvale-packages">([^<]*)<\/script>/.exec(page);
  if (m) return JSON.parse(m[1]);
  // A build from before the files were named after their bytes (to show
  // what a test finds there).
  if (!fs.existsSync(path.join(dir, 'glintvale.js'))) throw new Error(`${dir}/index.html names no packages`);
  return { code: { js: 'glintvale.js', wasm: 'glintvale.wasm' }, packages: {
    content: { js: 'content.js', data: 'content.data' }, 'content-2x': { js: 'content-2x.js', data: 'content-2x.data' } } };
}

// The build (`version`, as its page names it) of a built site.
const siteVersion = (dir = site) =>
  /<meta name="glintvale-version" content="([^"]*)">/.exec(fs.readFileSync(path.join(dir, 'index.html'), 'utf8'))[1];

// A second build of the same sources, as the next version of the game would
// be deployed: the build's own site step (make_site.cmake, the command ninja
// runs for it) over the same code with one more line and the same content
// with one file changed. Made once per first build, in the temporary folder.
function secondBuild() {
  const { execFileSync } = require('node:child_process');
  const crypto = require('node:crypto');
  // Named after the first build and where it stands: a second build made
  // for another checkout (whose folders may be gone) is never taken.
  const key = crypto.createHash('sha256').update(path.resolve(site)).update('\0')
    .update(fs.readFileSync(path.join(site, 'sw.js'))).digest('hex').slice(0, 16);
  const done = path.join(os.tmpdir(), `glintvale-second-build-${key}`);
  if (fs.existsSync(path.join(done, 'site', 'sw.js'))) return path.join(done, 'site');
  const command = execFileSync('ninja', ['-C', path.dirname(site), '-t', 'commands', 'glintvale_site'],
    { encoding: 'utf8' }).trim().split('\n').pop();
  const words = [...command.replace(/^cd .*? && /, '').matchAll(/"((?:[^"\\]|\\.)*)"|(\S+)/g)].map((m) => m[1] ?? m[2]);
  const defs = {};
  for (const w of words) {
    const m = /^-D([A-Z_0-9]+)=(.*)$/.exec(w);
    if (m) defs[m[1]] = m[2];
  }
  const script = words[words.indexOf('-P') + 1];
  if (!defs.SITE || !defs.OUT || !defs.CONTENT || !script) throw new Error(`cannot read the site step: ${command}`);
  const work = fs.mkdtempSync(done + '-');
  // The code: one more line in the JavaScript.
  fs.mkdirSync(path.join(work, 'out'));
  for (const f of fs.readdirSync(defs.OUT)) {
    const from = path.join(defs.OUT, f);
    if (f === 'glintvale.js') fs.writeFileSync(path.join(work, 'out', f), fs.readFileSync(from, 'utf8') + '\n// the next build\n');
    else if (fs.statSync(from).isFile()) fs.symlinkSync(from, path.join(work, 'out', f));
  }
  // The content: the same files but one particle file, whose text ends in
  // one more line.
  let changed = null;
  const mirror = (from, to) => {
    fs.mkdirSync(to, { recursive: true });
    for (const f of fs.readdirSync(from).sort()) {
      const a = path.join(from, f);
      const b = path.join(to, f);
      if (fs.statSync(a).isDirectory()) mirror(a, b);
      else if (!changed && f.endsWith('.plist')) {
        changed = f;
        fs.writeFileSync(b, fs.readFileSync(a, 'utf8') + '\n');
      } else fs.symlinkSync(a, b);
    }
  };
  mirror(defs.CONTENT, path.join(work, 'content'));
  const args = Object.entries({ ...defs, SITE: path.join(work, 'site'), TEST_SITE: path.join(work, 'test-site'),
    OUT: path.join(work, 'out'), CONTENT: path.join(work, 'content') }).map(([k, v]) => `-D${k}=${v}`);
  execFileSync('cmake', [...args, '-P', script], { stdio: ['ignore', 'ignore', 'pipe'], cwd: work });
  try {
    fs.renameSync(work, done);
  } catch {
    fs.rmSync(work, { recursive: true, force: true });  // another engine's run made it first
  }
  return path.join(done, 'site');
}

// JSON in ASCII, as the build writes it into sw.js.
const asciiJson = (v) => JSON.stringify(v).replace(/[\u007f-\uffff]/g,
  (c) => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'));

// Where the driver has no console log, the site is served with the console
// hook loaded before the page's scripts: every file linked, index.html
// copied with one more script tag, and the service worker's own copy of the
// page (the line `const PAGES = {…};`) made the same.
function hookedSite(dir) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'glintvale-hooked-site-'));
  for (const name of fs.readdirSync(dir)) {
    // (Not the compressed copies of the two files changed here either.)
    if (!/^(index\.html|sw\.js)(\.br|\.gz)?$/.test(name)) fs.symlinkSync(path.join(dir, name), path.join(copy, name));
  }
  const page = fs.readFileSync(path.join(dir, 'index.html'), 'utf8');
  const at = page.indexOf('<script');
  if (at < 0) throw new Error('index.html has no script tag');
  const hooked = page.slice(0, at) + '<script src="glintvale-console-hook.js"></script>\n' + page.slice(at);
  fs.writeFileSync(path.join(copy, 'index.html'), hooked);
  const worker = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
  const line = /^const PAGES = (.*);$/m.exec(worker);
  if (!line) throw new Error('sw.js carries no copy of the page');
  const pages = JSON.parse(line[1]);
  if (pages['./'].body !== page) throw new Error('sw.js carries another page than index.html');
  pages['./'].body = hooked;
  fs.writeFileSync(path.join(copy, 'sw.js'),
    worker.slice(0, line.index) + `const PAGES = ${asciiJson(pages)};` + worker.slice(line.index + line[0].length));
  fs.copyFileSync(path.join(__dirname, 'console-hook.js'), path.join(copy, 'glintvale-console-hook.js'));
  return copy;
}

// The site (or another folder) on 127.0.0.1 at a free port, the room
// scripts under /replays/, every request written to a log file.
// With `swappable`, the folder served can be changed while the server runs
// (`swap(dir)`, a new build deployed to the same origin), and with
// `swapAfter: { path, to }` it changes to `to` as soon as the answer to
// `path` has started (tests/web/swap_server.py). A folder that is not a
// page (`{ page: false }`, files fetched by the test itself) is served as
// it stands: no browser loads it, so it needs no console hook.
async function startServer(dir = site, opts = {}) {
  requireFile(dir, 'the web build (tools/web.sh --no-serve)');
  const hook = driver.engine === 'webkit' && opts.page !== false;
  const serve = (d) => (hook ? hookedSite(d) : d);
  const logDir = fs.mkdtempSync(path.join(os.tmpdir(), 'glintvale-serve-'));
  const logFile = path.join(logDir, 'requests.log');
  const mounts = fs.existsSync(scripts) ? ['--mount', `/replays=${scripts}`] : [];
  let tool = [path.join(root, 'tools', 'serve_site.py')];
  let served = serve(dir);
  const link = path.join(logDir, 'site');
  if (opts.swappable || opts.swapAfter) {
    fs.symlinkSync(served, link);
    served = link;
    tool = [path.join(__dirname, 'swap_server.py')];
    if (opts.swapAfter) tool.push('--swap-after', `${opts.swapAfter.path}=${serve(opts.swapAfter.to)}`);
  }
  const child = spawn('python3', [...tool, '--port', '0', '--log', logFile,
    ...mounts, served], { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /localhost:(\d+)/.exec(out);
      if (m) resolve(Number(m[1]));
    });
    child.on('exit', (code) => reject(new Error(`the test server stopped (${code})`)));
  });
  return {
    origin: `http://127.0.0.1:${port}`,
    swap: (to) => {
      const fresh = link + '.new';
      fs.rmSync(fresh, { force: true });
      fs.symlinkSync(serve(to), fresh);
      fs.renameSync(fresh, link);
    },
    // Each request as the server saw it: { host, method, path, status }.
    logFile,
    requests: () => (fs.existsSync(logFile) ? fs.readFileSync(logFile, 'utf8') : '').split('\n')
      .map((l) => /^(\S+) "(\S+) (\S+) [^"]*" (\d+)/.exec(l)).filter(Boolean)
      .map((m) => ({ host: m[1], method: m[2], path: m[3], status: Number(m[4]) })),
    stop: () => new Promise((resolve) => {
      if (child.exitCode !== null || child.signalCode !== null) return resolve();
      child.on('exit', resolve);
      child.kill();
    }),
  };
}

// One test file's server and browser, opened before its tests and closed
// after them; closing also checks the file's request log held requests to
// the page's own origin only. Fields are filled in once `before` has run.
// `dir` is the folder served (the shipped site unless told).
function session(opts, dir = site) {
  const { before, after } = require('node:test');
  const env = {};
  before(async () => {
    env.server = await startServer(dir);
    env.browser = await driver.open(opts);
  });
  // The server stops even when the browser never opened or fails to close:
  // a server left running keeps the test file from ending.
  after(async () => {
    try {
      if (env.browser) await env.browser.close();
    } finally {
      if (env.server) await env.server.stop();
    }
    if (env.browser && env.server) assertSameOrigin(env.browser.log, env.server);
  });
  return env;
}

// Firefox reports a content package that was still streaming through the
// worker when its page went away (a test's next navigation) as an error of
// that page; the page it was for is gone and nothing of it is lost, since
// the next visit loads the package again. Only that report is passed over:
// a package that fails for a page that stays fails the arrival and offline
// checks instead.
const LEFT_MID_DOWNLOAD = /^(Error: )?Failed to load ‘[^’]*\/(?!start-)(?:[a-z]+-[12]x|music)\.[0-9a-f]{12}\.(?:data|js)’\. A ServiceWorker intercepted the request and encountered an unexpected error\.$/;

function errors(log) {
  return log.console.filter((m) => m.type === 'error' && !LEFT_MID_DOWNLOAD.test(m.text));
}

// Every request the browser made went to the page's own origin, and every
// request the server saw was addressed to it.
function assertSameOrigin(log, server) {
  const origin = server.origin;
  const foreign = log.requests.filter((u) => !u.startsWith(origin + '/') && !/^(data|blob|about):/.test(u));
  assert.deepEqual(foreign, [], 'requests to other origins');
  const host = origin.replace(/^http:\/\//, '');
  assert.deepEqual(server.requests().filter((r) => r.host !== host), [], 'requests for another host');
}

// Polls `fn(arg)` in the page until it is true. The limit is generous: the
// machine may be loaded; nothing here measures speed.
async function waitFor(page, fn, arg, timeout = 180000) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await page.evaluate(fn, arg)) return;
    if (Date.now() > end) {
      const state = await page.evaluate(() => (window.glintvale
        ? `frame ${window.glintvale.frame()}, ${window.glintvale.screen()}, ${document.visibilityState}` : 'no game'))
        .catch((e) => String(e));
      const last = page.log.console.slice(-5).map((m) => `${m.type}: ${m.text}`).join('\n  ');
      throw new Error(`timed out waiting for ${fn.toString()} (${JSON.stringify(arg)}); ${state}; last messages:\n  ${last}`);
    }
    await driver.sleep(50);
  }
}
// Waits until the console log holds a message `match` accepts (asking the
// page each time: some engines' messages come back with its answers).
async function waitLog(page, log, match, timeout = 180000) {
  const end = Date.now() + timeout;
  while (!log.console.some(match)) {
    if (Date.now() > end) throw new Error(`timed out waiting for a console message (${match.toString()})`);
    await page.evaluate(() => true);
    await driver.sleep(50);
  }
}
const waitScreen = (page, name, timeout) =>
  waitFor(page, (n) => !!window.glintvale && window.glintvale.screen() === n, name, timeout);
const waitFrame = (page, frame, timeout) =>
  waitFor(page, (f) => !!window.glintvale && window.glintvale.frame() >= f, frame, timeout);
const frame = (page) => page.evaluate(() => window.glintvale.frame());
const screen = (page) => page.evaluate(() => window.glintvale.screen());

// Lets the running screen play on for `frames` frames (2.5 s: screens
// start listening 2 s after they open).
async function settle(page, frames = 150) {
  await waitFrame(page, (await frame(page)) + frames);
}

// A design point (768 x 1024, origin bottom-left) as a point of the page.
async function pagePoint(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  return { x: r.left + (x / 768) * r.width, y: r.top + (1 - y / 1024) * r.height };
}

// The points a script's fingers go down at, in order.
function scriptDowns(name) {
  const text = fs.readFileSync(requireFile(path.join(scripts, name), 'a room player script'), 'utf8');
  return text.split('\n').map((l) => l.trim().split(/\s+/))
    .filter((f) => f[1] === 'down').map((f) => ({ frame: Number(f[0]), x: Number(f[2]), y: Number(f[3]) }));
}

// The canvas's picture compared with a reference by the desktop image
// test's tool and tolerance; throws with the tool's figures when they differ.
function shotDir() {
  return fs.mkdtempSync(path.join(os.tmpdir(), `glintvale-shot-${driver.engine}-`));
}
async function canvasShot(page, name) {
  const file = path.join(shotDir(), `${name}.png`);
  await page.screenshot('#canvas', file);
  return file;
}
// `strict`: both pictures come from the same browser, so nearly every pixel
// must agree (a streak or a block over a small part of the picture is
// within the desktop's tolerance, which allows for other rasterisers).
function compareImages(actual, reference, strict = false) {
  const { execFileSync } = require('node:child_process');
  const diff = actual.replace(/\.png$/, '-diff.png');
  let out;
  try {
    out = execFileSync(compareTool(), [actual, reference, diff], { encoding: 'utf8' }).trim();
  } catch (e) {
    throw new Error(`${actual} against ${reference}: ${(e.stdout || '').trim() || e.message}`);
  }
  if (strict) {
    const within = Number((/([\d.]+)% of pixels within/.exec(out) || [])[1]);
    if (!(within >= 99.9)) throw new Error(`${actual} against ${reference}: ${out}; only ${within}% of pixels agree (99.9% wanted)`);
  }
  return out;
}
const reference = (name) => path.join(root, 'tests', 'desktop', 'reference', name);

// The page's canvas and window, in pixels.
const canvasSize = (page) => page.evaluate(() => {
  const c = document.getElementById('canvas');
  const r = c.getBoundingClientRect();
  return { w: c.width, h: c.height, cssW: r.width, cssH: r.height, innerW: innerWidth, innerH: innerHeight,
    dpr: devicePixelRatio, scrollable: document.documentElement.scrollHeight > window.innerHeight };
});

module.exports = {
  driver, root, site, testSite, scripts, startServer, session, errors, assertSameOrigin, waitFor, waitLog, waitScreen,
  waitFrame, frame, screen, settle, pagePoint, scriptDowns, requireFile, canvasShot, compareImages, reference,
  canvasSize, siteFiles, siteVersion, secondBuild,
};
