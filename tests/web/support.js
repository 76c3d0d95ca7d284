// Shared by the browser tests: the site served on localhost, Debian's
// Chromium through Playwright, the page's console and network log, and
// fingers at design positions of the game's canvas.
'use strict';
const { chromium } = require('playwright-core');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const assert = require('node:assert/strict');

const root = path.resolve(__dirname, '..', '..');
const site = process.env.GLINTVALE_WEB_SITE || path.join(root, 'build', 'web', 'site');
// The tests' own copy of the site, whose address may switch the grown-ups'
// check off (?parental_gate=off); the shipped site ignores that.
const testSite = process.env.GLINTVALE_WEB_TEST_SITE || path.join(path.dirname(site), 'test-site');
// The room players' scripts (glintvale-room-scripts writes them).
const scripts = process.env.GLINTVALE_WEB_SCRIPTS ||
  path.join(root, 'build', 'debug', 'tests', 'room_images', 'scripts');

// The flags every run uses; Playwright adds --headless, --no-sandbox and a
// fresh --user-data-dir of its own making.
const FLAGS = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];

function chromiumPath() {
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  throw new Error('no chromium on PATH (Debian package "chromium"; tools/setup-deps.sh installs it)');
}

function requireFile(file, what) {
  if (!fs.existsSync(file)) throw new Error(`${what} is missing: ${file}`);
  return file;
}

// The site (or another folder) on 127.0.0.1 at a free port; the room
// scripts under /replays/. `options.log`: a file the server writes one line
// per request to.
async function startServer(dir = site, options = {}) {
  requireFile(dir, 'the web build (tools/web.sh --no-serve)');
  const mounts = fs.existsSync(scripts) ? ['--mount', `/replays=${scripts}`] : [];
  const log = options.log ? ['--log', options.log] : [];
  const child = spawn('python3', [path.join(root, 'tools', 'serve_site.py'), '--port', '0',
    ...mounts, ...log, dir], { stdio: ['ignore', 'pipe', 'inherit'] });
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
    stop: () => new Promise((resolve) => {
      if (child.exitCode !== null || child.signalCode !== null) return resolve();
      child.on('exit', resolve);
      child.kill();
    }),
  };
}

// A fresh browser profile with its own console and network log.
async function openBrowser(contextOptions = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'glintvale-chromium-'));
  const context = await chromium.launchPersistentContext(dir, {
    executablePath: chromiumPath(), headless: true, args: FLAGS,
    viewport: { width: 768, height: 1280 }, ...contextOptions,
  });
  const log = { requests: [], console: [] };
  context.on('request', (r) => log.requests.push(r.url()));
  const watch = (page) => {
    page.on('console', (m) => log.console.push({ type: m.type(), text: m.text(), url: page.url() }));
    page.on('pageerror', (e) => log.console.push({ type: 'error', text: String(e), url: page.url() }));
  };
  context.pages().forEach(watch);
  context.on('page', watch);
  return {
    context, log,
    page: async () => context.pages()[0] || context.newPage(),
    close: async () => {
      await context.close();
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

// One test file's server and browser, opened before its tests and closed
// after them; closing also checks the file's network log held requests to
// the page's own origin only. Fields are filled in once `before` has run.
// `dir` is the folder served (the shipped site unless told).
function session(contextOptions, dir = site) {
  const { before, after } = require('node:test');
  const env = {};
  before(async () => {
    env.server = await startServer(dir);
    env.browser = await openBrowser(contextOptions);
  });
  after(async () => {
    await env.browser.close();
    await env.server.stop();
    assertSameOrigin(env.browser.log, env.server.origin);
  });
  return env;
}

function errors(log) {
  return log.console.filter((m) => m.type === 'error');
}

// Every request of the run went to the page's own origin.
function assertSameOrigin(log, origin) {
  const foreign = log.requests.filter((u) => !u.startsWith(origin + '/') && !/^(data|blob):/.test(u));
  assert.deepEqual(foreign, [], 'requests to other origins');
}

async function waitFor(page, fn, arg, timeout = 60000) {
  await page.waitForFunction(fn, arg, { timeout, polling: 50 });
}
const waitScreen = (page, name, timeout) =>
  waitFor(page, (n) => window.glintvale && window.glintvale.screen() === n, name, timeout);
const waitFrame = (page, frame, timeout) =>
  waitFor(page, (f) => window.glintvale && window.glintvale.frame() >= f, frame, timeout);

// Lets the running screen play on for `frames` frames (2.5 s: screens
// start listening 2 s after they open).
async function settle(page, frames = 150) {
  await waitFrame(page, (await page.evaluate(() => window.glintvale.frame())) + frames);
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

module.exports = {
  FLAGS, chromiumPath, root, site, testSite, scripts, startServer, openBrowser, session, errors, assertSameOrigin, waitFor, waitScreen,
  waitFrame, settle, pagePoint, scriptDowns, requireFile,
};
