// One interface over the three browser engines the tests run in, chosen by
// GLINTVALE_BROWSER: Debian's Chromium (DevTools protocol) and Firefox ESR
// (WebDriver BiDi), both through puppeteer-core, and WebKitGTK's MiniBrowser
// through WebKitWebDriver (W3C WebDriver, a small client of our own). What an
// engine cannot do here is a `can` flag the tests skip on, with the reason.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { startXvfb } = require('./display');

const ENGINES = ['chromium', 'firefox', 'webkit'];
const engine = process.env.GLINTVALE_BROWSER || 'chromium';
if (!ENGINES.includes(engine)) throw new Error(`GLINTVALE_BROWSER must be one of ${ENGINES.join(', ')}`);

// Chromium's flags for every run; puppeteer adds --headless and the profile.
const CHROMIUM_FLAGS = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-sandbox'];
// Firefox: nothing of its own on the network, sound allowed without a click
// being needed for the context to exist (the game still waits for one).
const FIREFOX_PREFS = {
  'app.update.enabled': false, 'app.update.auto': false, 'browser.shell.checkDefaultBrowser': false,
  'browser.safebrowsing.malware.enabled': false, 'browser.safebrowsing.phishing.enabled': false,
  'browser.safebrowsing.downloads.enabled': false, 'browser.safebrowsing.provider.mozilla.updateURL': '',
  'datareporting.policy.dataSubmissionEnabled': false, 'datareporting.healthreport.uploadEnabled': false,
  'toolkit.telemetry.enabled': false, 'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false, 'extensions.update.enabled': false,
  'extensions.getAddons.cache.enabled': false, 'browser.newtabpage.enabled': false,
  'browser.startup.homepage_override.mstone': 'ignore', 'media.autoplay.default': 0,
  'dom.w3c_touch_events.enabled': 1, 'webgl.force-enabled': true, 'services.settings.server': '',
  'browser.region.network.url': '', 'geo.provider.network.url': '', 'network.dns.disablePrefetch': true,
  'network.prefetch-next': false, 'browser.contentblocking.report.lockwise.enabled': false,
  'dom.serviceWorkers.testing.enabled': true, 'dom.ipc.processPrelaunch.enabled': false,
};
const MINIBROWSER = ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', '/usr/libexec/webkit2gtk-4.1/MiniBrowser'];

function onPath(names) {
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of names) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  return null;
}

function executable() {
  const found = engine === 'chromium' ? onPath(['chromium', 'chromium-browser'])
    : engine === 'firefox' ? onPath(['firefox-esr', 'firefox'])
      : onPath(['WebKitWebDriver']);
  const pkg = { chromium: 'chromium', firefox: 'firefox-esr', webkit: 'webkit2gtk-driver' }[engine];
  if (!found) throw new Error(`no ${engine} on PATH (Debian package "${pkg}"; tools/setup-deps.sh installs it)`);
  return found;
}

// What each engine can do on this machine.
const CAN = {
  chromium: { touch: true, multiTouch: true, cancelTouch: true, deviceScale: true, exactViewport: true,
    initScript: true, requestLog: true },
  firefox: { touch: true, multiTouch: true, cancelTouch: false, deviceScale: true, exactViewport: true,
    initScript: true, requestLog: true },
  // WebKitGTK has no touch events; its WebDriver has no console or network
  // log, no script before the page's own and no device emulation: the
  // device scale is GDK_SCALE for the whole browser, the window has a
  // smallest width, the console is a hook the test site loads first and the
  // network log is the page's resource timing and the server's log.
  webkit: { touch: false, multiTouch: false, cancelTouch: false, deviceScale: false, exactViewport: false,
    initScript: false, requestLog: false },
}[engine];

const WHY = {
  touch: 'WebKitGTK has no touch events (the mouse does the taps instead)',
  multiTouch: 'WebKitGTK has no touch events, so no second finger',
  cancelTouch: 'neither WebDriver BiDi nor W3C WebDriver can make the browser cancel a touch',
  initScript: 'W3C WebDriver runs no script before the page\'s own',
};

function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
    srv.on('error', reject);
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Runs `fn(arg)` in the page: a function's source and one JSON argument.
const callSource = (fn, arg) => `(${fn.toString()})(${arg === undefined ? '' : JSON.stringify(arg)})`;

// ---------------------------------------------------------------- puppeteer

async function openPuppeteer(opts, log) {
  const puppeteer = require('puppeteer-core');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `glintvale-${engine}-`));
  // Firefox has a window, on a display of its own; Chromium is headless.
  const display = engine === 'firefox' ? await startXvfb() : null;
  const viewport = { width: opts.width, height: opts.height, deviceScaleFactor: opts.scale || 1,
    isMobile: !!opts.touch, hasTouch: !!opts.touch };
  const launch = engine === 'chromium'
    ? { browser: 'chrome', headless: true, args: CHROMIUM_FLAGS }
    : { browser: 'firefox', headless: false, extraPrefsFirefox: FIREFOX_PREFS,
      args: ['--no-remote', `--width=${opts.width + 100}`, `--height=${opts.height + 200}`] };
  const browserEnv = { ...process.env, MOZ_CRASHREPORTER_DISABLE: '1' };
  delete browserEnv.WAYLAND_DISPLAY;
  if (display) browserEnv.DISPLAY = display.name;
  let browser;
  try {
    browser = await puppeteer.launch({ ...launch, executablePath: executable(), userDataDir: dir,
      defaultViewport: viewport, protocolTimeout: 240000, timeout: 120000, env: browserEnv });
  } catch (e) {
    if (display) await display.stop();
    throw e;
  }

  const tabs = new Set();
  let windows = 0;
  const wrap = (page) => {
    page.on('console', (m) => log.console.push({ type: m.type() === 'warn' ? 'warning' : m.type(), text: m.text() }));
    page.on('pageerror', (e) => log.console.push({ type: 'error', text: String(e) }));
    page.on('request', (r) => log.requests.push(r.url()));
    page.setDefaultTimeout(240000);
    const tab = {
      raw: page,
      log,
      url: () => page.url(),
      title: () => page.title(),
      goto: (url) => page.goto(url, { waitUntil: 'load' }),
      reload: () => page.reload({ waitUntil: 'load' }),
      back: () => page.goBack({ timeout: 5000 }).catch(() => {}),
      evaluate: (fn, arg) => page.evaluate(callSource(fn, arg)),
      beforeScripts: (fn) => page.evaluateOnNewDocument(callSource(fn)),
      screenshot: async (selector, file) => {
        const el = await page.$(selector);
        await el.screenshot({ path: file });
        await el.dispose();
      },
      click: (x, y) => page.mouse.click(x, y),
      key: (name) => page.keyboard.press(name),
      // One finger down and up; the mouse where there is no touch.
      tap: (x, y) => (opts.touch ? page.touchscreen.tap(x, y) : page.mouse.click(x, y)),
      fingers: () => fingers(page),
      setViewport: (w, h, scale) => page.setViewport({ ...viewport, width: w, height: h,
        deviceScaleFactor: scale || viewport.deviceScaleFactor }),
      close: async () => { tabs.delete(tab); await page.close(); },
    };
    tabs.add(tab);
    return tab;
  };
  const first = (await browser.pages())[0] || await browser.newPage();
  // Firefox leaves the first tab at the window's size.
  await first.setViewport(viewport);
  const tabOf = new Map([[first, wrap(first)]]);
  return {
    raw: browser,
    page: async () => tabOf.get(first),
    newTab: async () => {
      // A window of its own: a tab behind another is a hidden page, and
      // the game stops while hidden. Side by side, not on top of each
      // other: Firefox takes a window wholly covered by another for hidden.
      windows += 1;
      const p = await browser.newPage({ type: 'window', windowBounds: {
        left: (windows * (opts.width + 120)) % 3200, top: 0, width: opts.width + 100, height: opts.height + 200 } });
      await p.setViewport(viewport);
      const t = wrap(p);
      tabOf.set(p, t);
      return t;
    },
    // The next tab the page opens: its address and title, then it is closed.
    nextTab: async (action) => {
      const before = new Set(await browser.pages());
      await action();
      const target = await browser.waitForTarget(async (t) => t.type() === 'page' && !before.has(await t.page()),
        { timeout: 60000 });
      const p = await target.page();
      if (p.url() === 'about:blank') await p.waitForNavigation({ waitUntil: 'load' }).catch(() => {});
      else await p.waitForFunction(() => document.readyState === 'complete').catch(() => {});
      const seen = { url: p.url(), title: await p.title() };
      await p.close();
      return seen;
    },
    tabCount: async () => (await browser.pages()).length,
    close: async () => {
      try {
        await browser.close();
      } finally {
        if (display) await display.stop();
        fs.rmSync(dir, { recursive: true, force: true });
      }
    },
  };

  // Fingers by identifier: the DevTools protocol's raw touch points in
  // Chromium, puppeteer's touch handles (one pointer each) in Firefox.
  function fingers(page) {
    if (engine === 'chromium') {
      const down = new Map();
      let cdp;
      const send = async (type) => {
        cdp = cdp || await page.createCDPSession();
        const touchPoints = [...down.entries()].map(([id, p]) => ({ id, x: p.x, y: p.y }));
        await cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
      };
      return {
        down: async (id, x, y) => { down.set(id, { x, y }); await send('touchStart'); },
        move: async (id, x, y) => { down.set(id, { x, y }); await send('touchMove'); },
        up: async (id) => { down.delete(id); await send('touchEnd'); },
        cancel: async () => { down.clear(); await send('touchCancel'); },
        done: async () => { if (cdp) await cdp.detach(); },
      };
    }
    const handles = new Map();
    return {
      down: async (id, x, y) => { handles.set(id, await page.touchscreen.touchStart(x, y)); },
      move: async (id, x, y) => { await handles.get(id).move(x, y); },
      up: async (id) => { await handles.get(id).end(); handles.delete(id); },
      cancel: async () => { throw new Error(WHY.cancelTouch); },
      done: async () => {},
    };
  }
}

// ---------------------------------------------------------------- WebDriver

// A W3C WebDriver client of just what the tests use, over fetch.
class WebDriverSession {
  constructor(base) { this.base = base; }

  async cmd(method, route, body) {
    // A command that never answers fails the test instead of holding it.
    const res = await fetch(`${this.base}${route}`, {
      method, headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body), signal: AbortSignal.timeout(300000),
    });
    const json = await res.json();
    if (json.value && json.value.error) {
      throw new Error(`WebDriver ${method} ${route}: ${json.value.error}: ${json.value.message}`);
    }
    return json.value;
  }

  s(route) { return `/session/${this.id}${route}`; }
}

async function openWebKit(opts, log) {
  const port = await freePort();
  // GDK_SCALE is the only device scale WebKitGTK has: the whole browser's.
  const display = await startXvfb();
  const env = { ...process.env, DISPLAY: display.name, GDK_SCALE: String(opts.scale || 1), GDK_DPI_SCALE: '1' };
  delete env.WAYLAND_DISPLAY;
  const child = spawn(executable(), [`--port=${port}`, '--host=127.0.0.1'], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  child.on('exit', () => { display.stop(); });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const wd = new WebDriverSession(`http://127.0.0.1:${port}`);
  const binary = MINIBROWSER.find((p) => fs.existsSync(p));
  if (!binary) {
    child.kill();
    throw new Error('no MiniBrowser (Debian package "libwebkit2gtk-4.1-0")');
  }
  let session;
  for (let i = 0; ; i++) {
    try {
      session = await wd.cmd('POST', '/session', { capabilities: { alwaysMatch: {
        'webkitgtk:browserOptions': { binary, args: ['--automation'] },
        timeouts: { script: 240000, pageLoad: 240000 },
      } } });
      break;
    } catch (e) {
      if (i > 100 || child.exitCode !== null) {
        child.kill();
        throw new Error(`WebKitWebDriver did not start: ${e.message}\n${stderr}`);
      }
      await sleep(100);
    }
  }
  wd.id = session.sessionId;

  // The driver talks to one window at a time: every step that switches to
  // a window and works in it holds the session until it is done, so tabs
  // used side by side do not interleave.
  let queue = Promise.resolve();
  const locked = (fn) => {
    const run = queue.then(fn);
    queue = run.catch(() => {});
    return run;
  };
  const main = await wd.cmd('GET', wd.s('/window'));
  let current = main;
  const use = async (handle) => {
    if (current !== handle) { await wd.cmd('POST', wd.s('/window'), { handle }); current = handle; }
  };
  const js = (script) => wd.cmd('POST', wd.s('/execute/sync'), { args: [], script });

  // Moves the console hook's messages and the resource timing entries
  // into the logs (both live in the page and go with it).
  const drain = async () => {
    try {
      const got = await js(`
        const c = window.__glintvaleConsole ? window.__glintvaleConsole.splice(0) : [];
        const seen = window.__glintvaleSeen || 0;
        const r = performance.getEntriesByType('resource').map((e) => e.name);
        window.__glintvaleSeen = r.length;
        return [c, [location.href].concat(r.slice(seen))];`);
      log.console.push(...got[0]);
      log.requests.push(...got[1]);
    } catch { /* no page yet */ }
  };

  // The window's size is its outside; the page gets what the header leaves.
  const viewport = async (w, h) => {
    let outer = { w, h };
    for (let i = 0; i < 3; i++) {
      await wd.cmd('POST', wd.s('/window/rect'), { width: outer.w, height: outer.h });
      const [iw, ih] = await js('return [innerWidth, innerHeight]');
      if (iw === w && ih === h) return;
      outer = { w: outer.w + (w - iw), h: outer.h + (h - ih) };
    }
  };

  const tabFor = (handle) => {
    const inTab = (fn) => locked(async () => { await use(handle); return fn(); });
    const exec = (fn, arg) => inTab(async () => {
      // The console hook's messages come back with every answer.
      const v = await wd.cmd('POST', wd.s('/execute/async'), { args: [], script: `
        const done = arguments[arguments.length - 1];
        const log = () => (window.__glintvaleConsole ? window.__glintvaleConsole.splice(0) : []);
        Promise.resolve().then(() => ${callSource(fn, arg)})
          .then((value) => done({ value, log: log() }), (e) => done({ error: String(e && e.stack || e), log: log() }));` });
      if (v && v.log) log.console.push(...v.log);
      if (v && v.error) throw new Error(v.error);
      return v ? v.value : undefined;
    });
    const pointer = (x, y) => inTab(async () => {
      await wd.cmd('POST', wd.s('/actions'), { actions: [{ type: 'pointer', id: 'mouse',
        parameters: { pointerType: 'mouse' }, actions: [
          { type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport', duration: 0 },
          { type: 'pointerDown', button: 0 }, { type: 'pause', duration: 50 }, { type: 'pointerUp', button: 0 }] }] });
      await wd.cmd('DELETE', wd.s('/actions'));
    });
    const nav = (route, body) => inTab(async () => {
      await drain();
      await wd.cmd('POST', wd.s(route), body);
      await drain();
    });
    return {
      log,
      url: () => inTab(() => wd.cmd('GET', wd.s('/url'))),
      title: () => inTab(() => wd.cmd('GET', wd.s('/title'))),
      goto: (url) => nav('/url', { url }),
      reload: () => nav('/refresh', {}),
      back: () => nav('/back', {}),
      evaluate: exec,
      beforeScripts: async () => { throw new Error(WHY.initScript); },
      screenshot: (selector, file) => inTab(async () => {
        const el = await wd.cmd('POST', wd.s('/element'), { using: 'css selector', value: selector });
        const png = await wd.cmd('GET', wd.s(`/element/${Object.values(el)[0]}/screenshot`));
        fs.writeFileSync(file, Buffer.from(png, 'base64'));
      }),
      click: pointer,
      tap: pointer,
      key: (name) => inTab(async () => {
        const value = { Escape: '\uE00C', Backspace: '\uE003' }[name];
        await wd.cmd('POST', wd.s('/actions'), { actions: [{ type: 'key', id: 'keys',
          actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }] });
      }),
      fingers: () => { throw new Error(WHY.multiTouch); },
      setViewport: (w, h) => inTab(() => viewport(w, h)),
      close: () => inTab(async () => {
        await drain();
        await wd.cmd('DELETE', wd.s('/window'));
        current = null;
        await use(main);
      }),
    };
  };

  await viewport(opts.width, opts.height);
  const mainTab = tabFor(main);
  return {
    page: async () => mainTab,
    // A window of its own, as in the other engines.
    newTab: () => locked(async () => {
      await use(main);
      const made = await wd.cmd('POST', wd.s('/window/new'), { type: 'window' });
      await use(made.handle);
      await viewport(opts.width, opts.height);
      return tabFor(made.handle);
    }),
    nextTab: async (action) => {
      const handles = () => locked(() => wd.cmd('GET', wd.s('/window/handles')));
      const before = new Set(await handles());
      await action();
      let made;
      for (let i = 0; !made; i++) {
        made = (await handles()).find((h) => !before.has(h));
        if (!made) {
          if (i > 600) throw new Error('no new tab opened');
          await sleep(100);
        }
      }
      return locked(async () => {
        const back = current;
        await use(made);
        for (let i = 0; i < 600; i++) {
          const ready = await js('return location.href !== "about:blank" && document.readyState === "complete"')
            .catch(() => false);
          if (ready) break;
          await sleep(100);
        }
        await drain();
        const seen = { url: await wd.cmd('GET', wd.s('/url')), title: await wd.cmd('GET', wd.s('/title')) };
        await wd.cmd('DELETE', wd.s('/window'));
        current = null;
        await use(back);
        return seen;
      });
    },
    tabCount: () => locked(async () => (await wd.cmd('GET', wd.s('/window/handles'))).length),
    close: async () => {
      await locked(async () => {
        await use(main).catch(() => {});
        await drain();
        await wd.cmd('DELETE', `/session/${wd.id}`).catch(() => {});
      });
      child.kill();
      await new Promise((r) => (child.exitCode !== null ? r() : child.on('exit', r)));
      await display.stop();
    },
  };
}

// A fresh browser profile with its own console and request log. `opts`:
// width and height of the page (CSS pixels), scale (device pixels per CSS
// pixel), touch (a phone: touch only).
async function open(opts) {
  const log = { requests: [], console: [] };
  const b = engine === 'webkit' ? await openWebKit(opts, log) : await openPuppeteer(opts, log);
  return { ...b, log, engine, can: CAN };
}

module.exports = { engine, ENGINES, CAN, WHY, CHROMIUM_FLAGS, open, sleep, executable };
