#!/usr/bin/env node
// What each screen costs the browser while nobody touches it, the web
// counterpart of `glintvale-bench idle`: the game's page in the browser
// tests' engine, a still screen (room selection), an animated one (the main
// screen, its title swaying) and a room with its hint hand (the living
// room), each left alone for --settle seconds and then measured for
// --seconds. For each it prints
//   idle web=ENGINE draw=on-change|every-step|whole screen=NAME cpu_s_per_s=…
//        gpu_s_per_s=… renderer_s_per_s=… browser_s_per_s=… other_s_per_s=…
//        [display_s_per_s=…]
//        [main_busy=…] frames_per_s=… steps_per_s=… pictures_per_s=… gl_calls_per_s=…
//        audio=STATE
// cpu_s_per_s is the CPU time (user + system, every thread) of all the
// browser's processes per wall second, split into its GPU process (where
// Chromium's software WebGL draws), its renderers (the page's and its
// worker's: Firefox's content processes, WebKit's web processes), the
// browser process itself (where Firefox without a GPU process draws the
// page's WebGL) and the rest (network, audio, utility processes, …);
// display_s_per_s is the Xvfb a Firefox or WebKit window is drawn on, not
// counted in cpu_s_per_s; main_busy the share of the wall time the page's
// main thread ran tasks (Chromium's DevTools metric TaskDuration).
// frames_per_s are the page's animation frames, steps_per_s the game's
// steps, pictures_per_s the pictures it drew (animation frames that
// cleared: one clear when whole, one a rectangle when only what changed) and
// gl_calls_per_s its clears and draw calls; audio the audio context's
// state (running: the music plays).
//
//   node bench/web/idle.js [--seconds S] [--settle S] [--runs N]
//                          [--engine chromium,firefox,webkit] [--draw on-change,every-step,whole]
//                          [--site DIR] [--list]
//
// --draw every-step draws every frame that steps, as the loop did before it
// skipped still pictures (the tests' copy of the site's `always_draw=1`),
// to hold the figures against; both by default, in turn, each a fresh
// browser (the order alternates from run to run). --draw whole draws on
// change too, but every picture whole (`whole_frames=1`), as before only
// where the picture moved was drawn. --list prints each
// process's CPU seconds too, and the part it was counted in. The tests'
// copy of the site is served for both (build/web/test-site: tools/web.sh
// --no-serve builds it), with a PulseAudio null sink of the bench's own so
// the music plays, as it would on a phone. Needs the browser tests' npm
// install (tests/web) and the room players' scripts (the debug build's
// `ctest -R write_scripts`: where play and the living room's tile are).
// Pin it to cores with taskset (the browser inherits the mask). A figure,
// not a check: it fails only when the page cannot be driven.
'use strict';
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
};
const seconds = Number(option('--seconds', 5));
const settleSeconds = Number(option('--settle', 4));
const runs = Number(option('--runs', 1));
const engines = option('--engine', process.env.GLINTVALE_BROWSER || 'chromium').split(',').filter(Boolean);
const draws = option('--draw', 'on-change,every-step').split(',').filter(Boolean);
const listProcesses = args.includes('--list');
if (!(seconds > 0) || !(settleSeconds >= 0) || !(runs >= 1)) throw new Error('--seconds, --settle and --runs need numbers');
const QUERY = { 'on-change': '', 'every-step': '?always_draw=1', whole: '?whole_frames=1' };
for (const d of draws) if (!(d in QUERY)) throw new Error('--draw is on-change, every-step or whole');

// One engine per process: the driver picks its engine when it is loaded.
if (engines.length > 1) {
  let rc = 0;
  for (const e of engines) {
    const rest = [...args];
    rest.splice(rest.indexOf('--engine'), 2, '--engine', e);
    const r = spawnSync(process.execPath, [__filename, ...rest], { stdio: 'inherit' });
    if (r.status !== 0) rc = 1;
  }
  process.exit(rc);
}
process.env.GLINTVALE_BROWSER = engines[0];
const root = path.resolve(__dirname, '..', '..');
const s = require(path.join(root, 'tests', 'web', 'support.js'));
const { startPulse } = require(path.join(root, 'tests', 'web', 'pulse.js'));
const site = path.resolve(option('--site', s.testSite));
const engine = s.driver.engine;

// ------------------------------------------------------------ processes

const TICK = Number(spawnSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).stdout) || 100;

// Every process under this one: pid, parent, CPU seconds, command line.
function processes() {
  const all = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      // The command name is in parentheses and may hold spaces.
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      all.set(Number(name), { pid: Number(name), ppid: Number(f[1]), cpu: (Number(f[11]) + Number(f[12])) / TICK,
        cmd: fs.readFileSync(`/proc/${name}/cmdline`, 'utf8').split('\0').filter(Boolean) });
    } catch { /* gone meanwhile */ }
  }
  const mine = new Map();
  const walk = (pid) => {
    for (const p of all.values()) {
      if (p.ppid === pid && !mine.has(p.pid)) {
        mine.set(p.pid, p);
        walk(p.pid);
      }
    }
  };
  walk(process.pid);
  return mine;
}

// Which part of the browser a process is, by its command line (null: not
// the browser's: the bench's server, sound server, its own tools).
function kind(p) {
  // (Firefox's fork server writes a child's arguments as one string.)
  const words = p.cmd.join(' ').split(/\s+/).filter(Boolean);
  const exe = path.basename(words[0] || '');
  if (/^Xvfb/.test(exe)) return 'display';
  if (/python|pulseaudio|getconf|^xkbcomp$|^sh$/.test(exe)) return null;
  if (engine === 'chromium') {
    const type = words.find((w) => w.startsWith('--type='));
    if (!type) return 'browser';
    return type === '--type=gpu-process' ? 'gpu' : type === '--type=renderer' ? 'renderer' : 'other';
  }
  if (engine === 'firefox') {
    if (!words.includes('-contentproc')) return /crashhelper/.test(exe) ? 'other' : 'browser';
    const type = words[words.length - 1];
    return type === 'gpu' ? 'gpu' : type === 'tab' ? 'renderer' : 'other';
  }
  if (/MiniBrowser/.test(exe)) return 'browser';
  if (/WebKitGPUProcess/.test(exe)) return 'gpu';
  if (/WebKitWebProcess/.test(exe)) return 'renderer';
  return 'other';
}

// CPU seconds by part between two snapshots; a process born in between
// counts whole, one gone in between is lost (none is, on a still page).
function cpuBetween(before, after) {
  const sum = { gpu: 0, renderer: 0, browser: 0, other: 0, display: 0 };
  for (const p of after.values()) {
    const k = kind(p);
    if (!k) continue;
    sum[k] += p.cpu - (before.has(p.pid) ? before.get(p.pid).cpu : 0);
  }
  return sum;
}

// ------------------------------------------------------------ the page

// Counts, in the page, its animation frames and what the game asks of the
// GL (clears and draws). Patched once the game runs: the game's GL calls
// and its main loop look these up on every call.
function countCalls() {
  if (window.idleCounts) return;
  const c = window.idleCounts = { frames: 0, pictures: 0, clears: 0, draws: 0 };
  const raf = window.requestAnimationFrame.bind(window);
  // A picture is an animation frame that cleared: once when drawn whole,
  // once a rectangle when drawn only where it changed.
  window.requestAnimationFrame = (fn) => raf((t) => {
    c.frames++;
    const clears = c.clears;
    fn(t);
    if (c.clears > clears) c.pictures++;
  });
  for (const name of ['WebGLRenderingContext', 'WebGL2RenderingContext']) {
    const proto = window[name] && window[name].prototype;
    if (!proto) continue;
    for (const call of ['clear', 'drawElements', 'drawArrays']) {
      const original = proto[call];
      proto[call] = function (...a) {
        if (call === 'clear') c.clears++; else c.draws++;
        return original.apply(this, a);
      };
    }
  }
}
const counts = (page) => page.evaluate(() => ({ ...window.idleCounts, steps: window.glintvale.frame(),
  screen: window.glintvale.screen(), audio: window.glintvale.audio() }));

async function taskSeconds(cdp) {
  if (!cdp) return null;
  const { metrics } = await cdp.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value;
}

async function measure(page, cdp, draw, screen) {
  await s.driver.sleep(settleSeconds * 1000);
  const p0 = processes();
  const c0 = await counts(page);
  const t0 = await taskSeconds(cdp);
  const w0 = process.hrtime.bigint();
  await s.driver.sleep(seconds * 1000);
  const p1 = processes();
  const c1 = await counts(page);
  const t1 = await taskSeconds(cdp);
  const wall = Number(process.hrtime.bigint() - w0) / 1e9;
  if (c1.screen !== screen) throw new Error(`left ${screen} for ${c1.screen} while measuring`);
  const cpu = cpuBetween(p0, p1);
  if (listProcesses) {
    for (const p of p1.values()) {
      console.log(`  ${p.pid} ${kind(p)} ${(p.cpu - (p0.has(p.pid) ? p0.get(p.pid).cpu : 0)).toFixed(2)} ${p.cmd.slice(0, 2).join(' ')} … ${p.cmd.slice(-2).join(' ')}`);
    }
  }
  const per = (x) => x / wall;
  const row = { engine, draw, screen, cpu: per(cpu.gpu + cpu.renderer + cpu.browser + cpu.other), gpu: per(cpu.gpu),
    renderer: per(cpu.renderer), browser: per(cpu.browser), other: per(cpu.other), display: engine === 'chromium' ? null : per(cpu.display),
    busy: t0 === null ? null : per(t1 - t0), frames: per(c1.frames - c0.frames), steps: per(c1.steps - c0.steps),
    pictures: per(c1.pictures - c0.pictures), gl: per(c1.clears - c0.clears + c1.draws - c0.draws) };
  console.log(`idle web=${engine} draw=${draw} screen=${screen} cpu_s_per_s=${row.cpu.toFixed(3)} ` +
    `gpu_s_per_s=${row.gpu.toFixed(3)} renderer_s_per_s=${row.renderer.toFixed(3)} ` +
    `browser_s_per_s=${row.browser.toFixed(3)} other_s_per_s=${row.other.toFixed(3)}` +
    (row.display === null ? '' : ` display_s_per_s=${row.display.toFixed(3)}`) +
    (row.busy === null ? '' : ` main_busy=${row.busy.toFixed(3)}`) +
    ` frames_per_s=${row.frames.toFixed(1)} steps_per_s=${row.steps.toFixed(1)}` +
    ` pictures_per_s=${row.pictures.toFixed(1)} gl_calls_per_s=${row.gl.toFixed(1)} audio=${c1.audio}`);
  return row;
}

// One fresh browser: the page at `draw`, its downloads done, then the
// three screens as a child reaches them (the tap on play starts the sound,
// so every screen is measured with the music playing).
async function visit(server, draw) {
  const b = await s.driver.open({ width: 768, height: 1280, scale: 1 });
  const rows = [];
  try {
    const page = await b.page();
    const cdp = engine === 'chromium' ? await page.raw.createCDPSession() : null;
    if (cdp) await cdp.send('Performance.enable');
    await page.goto(`${server.origin}/${QUERY[draw]}`);
    await s.waitScreen(page, 'Main_screen', 60000);
    // The rest of the house downloads after the first frame: not an idle cost.
    await s.waitFor(page, () => ['kept', 'failed'].includes(window.glintvale.offline()), null, 120000);
    await page.evaluate(countCalls);
    const downs = s.scriptDowns('living_start.txt');  // play, then the living room's tile
    // Screens listen 2 s after they open.
    const tap = async (at) => {
      await s.settle(page);
      const p = await s.pagePoint(page, at.x, at.y);
      await page.tap(p.x, p.y);
    };
    await tap(downs[0]);
    await s.waitScreen(page, 'Level_screen');
    rows.push(await measure(page, cdp, draw, 'Level_screen'));
    await page.key('Escape');
    await s.waitScreen(page, 'Main_screen');
    rows.push(await measure(page, cdp, draw, 'Main_screen'));
    await tap(downs[0]);
    await s.waitScreen(page, 'Level_screen');
    await tap(downs[1]);
    await s.waitFor(page, () => !['Level_screen', 'Main_screen'].includes(window.glintvale.screen()), null, 60000);
    rows.push(await measure(page, cdp, draw, await s.screen(page)));
    if (cdp) await cdp.detach();
  } finally {
    await b.close();
  }
  return rows;
}

(async () => {
  const affinity = (/^Cpus_allowed_list:\s*(\S+)/m.exec(fs.readFileSync('/proc/self/status', 'utf8')) || [])[1];
  console.log(`idle web=${engine} seconds=${seconds} settle=${settleSeconds} runs=${runs} cpus=${affinity} ` +
    `load=${os.loadavg().map((l) => l.toFixed(1)).join(',')}`);
  let stopPulse = () => {};
  if (!process.env.PULSE_SERVER) {
    const pulse = await startPulse();
    process.env.PULSE_SERVER = pulse.server;
    stopPulse = pulse.stop;
  }
  const server = await s.startServer(site);
  const rows = [];
  try {
    for (let run = 0; run < runs; ++run) {
      // Alternate which comes first, so a load that drifts hits both alike.
      const order = run % 2 ? [...draws].reverse() : draws;
      for (const draw of order) rows.push(...await visit(server, draw));
    }
  } finally {
    await server.stop();
    stopPulse();
  }
  if (runs < 2) return;
  // min–max over the runs, per screen and way of drawing.
  const range = (list, digits) => {
    const lo = Math.min(...list).toFixed(digits);
    const hi = Math.max(...list).toFixed(digits);
    return lo === hi ? lo : `${lo}–${hi}`;
  };
  console.log(`\n| engine | screen | drawing | CPU-s per s (all) | GPU process | renderers | browser process | other | ` +
    'main thread busy | animation frames per s | pictures per s | GL calls per s |');
  console.log('|---|---|---|---|---|---|---|---|---|---|---|---|');
  for (const screen of [...new Set(rows.map((r) => r.screen))]) {
    for (const draw of draws) {
      const mine = rows.filter((r) => r.screen === screen && r.draw === draw);
      const col = (k, d) => (mine[0][k] === null ? '–' : range(mine.map((r) => r[k]), d));
      console.log(`| ${engine} | ${screen} | ${draw} | ${col('cpu', 2)} | ${col('gpu', 2)} | ${col('renderer', 2)} | ` +
        `${col('browser', 2)} | ${col('other', 2)} | ${col('busy', 2)} | ${col('frames', 0)} | ${col('pictures', 0)} | ${col('gl', 0)} |`);
    }
  }
})().catch((e) => { console.error(e); process.exit(1); });
