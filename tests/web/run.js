#!/usr/bin/env node
// Runs the browser tests in each engine, every test file in a node --test
// process of its own (so Node 18's runner, which has no concurrency flag,
// does the same as newer ones), several at once:
//
//   node run.js [--engines chromium,firefox,webkit] [--jobs N] [--limit SECONDS]
//               [FILE.test.js ...]
//
// A file still running after --limit seconds (600 unless told) is stopped
// and counts as failed: a run never waits for ever on a browser that hangs.
// Every Firefox and WebKitGTK browser gets an Xvfb of its own (driver.js),
// and a PulseAudio server with a null sink gives the browsers a sound device. Each
// file's output is printed when it ends; a file that fails is run once more,
// and the exit status is 1 when any file failed both times.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { ENGINES } = require('./driver');
const { startPulse } = require('./pulse');

function parse(argv) {
  // The cores this process may use (taskset, a container's share), not
  // every core the machine has: half of them, each file being a browser.
  const cores = os.availableParallelism ? os.availableParallelism() : os.cpus().length;
  const out = { engines: ENGINES, jobs: Math.max(1, Math.min(8, Math.ceil(cores / 2))), limit: 600, files: [] };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${a} needs a value`);
      return argv[++i];
    };
    if (a === '--engines') out.engines = value().split(',').filter(Boolean);
    else if (a === '--jobs') out.jobs = Number(value());
    else if (a === '--limit') out.limit = Number(value());
    else if (a.startsWith('-')) throw new Error(`unknown option ${a}`);
    else out.files.push(a);
  }
  for (const e of out.engines) if (!ENGINES.includes(e)) throw new Error(`unknown engine ${e}`);
  if (!(out.jobs >= 1)) throw new Error('--jobs needs a number');
  if (!(out.limit > 0)) throw new Error('--limit needs a number of seconds');
  if (out.files.length === 0) {
    out.files = fs.readdirSync(__dirname).filter((f) => f.endsWith('.test.js')).sort();
  }
  return out;
}

// A helper process that lives as long as the run.
const helpers = [];
function helper(cmd, args, options) {
  const child = spawn(cmd, args, options);
  helpers.push(child);
  child.on('error', (e) => { console.error(`run.js: ${cmd}: ${e.message}`); });
  return child;
}
// The test files running now (each a process group), stopped with the run.
const running = new Set();
function stopHelpers() {
  for (const pid of running) {
    try { process.kill(-pid, 'SIGTERM'); } catch { /* gone already */ }
  }
  for (const c of helpers) if (c.exitCode === null) c.kill();
}

// One test file in one engine. Each browser with a window gets an X display
// of its own from the driver, never the session's.
async function runFile(engine, file, env, limit) {
  const start = Date.now();
  const childEnv = { ...env, GLINTVALE_BROWSER: engine };
  delete childEnv.DISPLAY;
  const result = await new Promise((resolve) => {
    // A group of its own, so that a file over its time is stopped with its
    // server and whatever it started.
    const child = spawn(process.execPath, ['--test', file], { cwd: __dirname, env: childEnv,
      stdio: ['ignore', 'pipe', 'pipe'], detached: true });
    let out = '';
    child.stdout.on('data', (d) => { out += d; });
    child.stderr.on('data', (d) => { out += d; });
    running.add(child.pid);
    const signal = (sig) => { try { process.kill(-child.pid, sig); } catch { /* gone already */ } };
    let killer = null;
    const timer = setTimeout(() => {
      out += `\nrun.js: ${engine} ${file} still running after ${limit} s: stopped\n`;
      signal('SIGTERM');
      killer = setTimeout(() => signal('SIGKILL'), 5000);
    }, limit * 1000);
    child.on('exit', (code, sig) => {
      running.delete(child.pid);
      clearTimeout(timer);
      if (killer) clearTimeout(killer);
      signal('SIGKILL');  // anything of the file's still left
      resolve({ engine, file, code: code === null ? `signal ${sig}` : code, out, seconds: (Date.now() - start) / 1000 });
    });
  });
  return result;
}

// The lines worth seeing of a passing file: its figures and its skips.
function summary(out) {
  return out.split('\n').filter((l) => /^\s*# (?!(Subtest|tests|suites|pass|fail|cancelled|skipped|todo|duration_ms)\b)/.test(l) ||
    /# SKIP/.test(l)).map((l) => `    ${l.trim()}`).join('\n');
}

async function main() {
  const opts = parse(process.argv.slice(2));
  const env = { ...process.env };
  // Displays and a sound server of the run's own, whatever the session has.
  delete env.WAYLAND_DISPLAY;
  env.PULSE_SERVER = (await startPulse(helper)).server;

  // The longest files first, so the slowest engine's rooms do not start last.
  const weight = (f) => (/rooms/.test(f) ? 0 : /storage/.test(f) ? 1 : 2);
  const work = [];
  for (const file of [...opts.files].sort((a, b) => weight(a) - weight(b))) {
    for (const engine of opts.engines) work.push({ engine, file });
  }
  const started = Date.now();
  const results = [];
  const worker = async () => {
    while (work.length) {
      const { engine, file } = work.shift();
      const r = await runFile(engine, file, env, opts.limit);
      results.push(r);
      const tag = `${r.code === 0 ? 'pass' : 'FAIL'} ${engine} ${file} (${r.seconds.toFixed(0)} s)`;
      console.log(r.code === 0 ? `${tag}\n${summary(r.out)}` : `${tag}\n${r.out}`);
    }
  };
  await Promise.all(Array.from({ length: opts.jobs }, worker));
  // A file that failed runs once more, alone: a machine loaded by seven
  // other files' browsers has made a slow step miss its time. Both runs are
  // printed, a file that passes only the second time is named as flaky, and
  // one that fails twice fails the run.
  const firstFailures = results.filter((r) => r.code !== 0);
  const flaky = [];
  for (const r of firstFailures) {
    const again = await runFile(r.engine, r.file, env, opts.limit);
    const tag = `${again.code === 0 ? 'pass' : 'FAIL'} ${r.engine} ${r.file}, run again (${again.seconds.toFixed(0)} s)`;
    console.log(again.code === 0 ? `${tag}\n${summary(again.out)}` : `${tag}\n${again.out}`);
    if (again.code === 0) {
      flaky.push(`${r.engine} ${r.file}`);
      r.code = 0;
    }
  }
  const failed = results.filter((r) => r.code !== 0);
  if (flaky.length) console.log(`browser tests: flaky (failed once, passed when run again): ${flaky.join(', ')}`);
  for (const engine of opts.engines) {
    const mine = results.filter((r) => r.engine === engine);
    console.log(`${engine}: ${mine.length - mine.filter((r) => r.code !== 0).length}/${mine.length} files pass, ` +
      `${mine.reduce((t, r) => t + r.seconds, 0).toFixed(0)} s of test time`);
  }
  console.log(`browser tests: ${failed.length ? `${failed.length} file(s) failed` : 'all pass'} in ` +
    `${((Date.now() - started) / 1000).toFixed(0)} s`);
  return failed.length ? 1 : 0;
}

main().then((code) => { stopHelpers(); process.exitCode = code; }, (e) => {
  console.error(`run.js: ${e.message}`);
  stopHelpers();
  process.exitCode = 2;
});
process.on('SIGINT', () => { stopHelpers(); process.exit(130); });
process.on('SIGTERM', () => { stopHelpers(); process.exit(143); });
