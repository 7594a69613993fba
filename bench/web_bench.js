// The browser page beside its floor (bench/web_floor/: the least an
// Emscripten page does to put one picture on a canvas), turn about in
// headless Chromium: what a first visit transfers, each file compressed as
// a web server sends it (gzip), and the time from the start of the
// navigation to the first picture on the canvas; medians of the rounds.
// With --idle, also what the page costs while nobody touches it: the
// processor time of all of Chromium's processes over S idle seconds, for
// the page waiting with no folder (the floor), and with a game folder open
// (a folder of the browser's private file system holding the demo),
// watched by the browser's FileSystemObserver and, in a page without it,
// looked at by time; turn about, medians of the rounds.
//
//   node web_bench.js PAGE_DIR FLOOR_DIR [--rounds N] [--idle S]
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { LaunchChromium, EndChromium } = require('../tests/web/chromium.js');

const [pageDir, floorDir] = process.argv.slice(2, 4).map((p) => path.resolve(p));
const Option = (name, otherwise) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : otherwise;
};
const kRounds = Option('--rounds', 10);
const kIdleSeconds = Option('--idle', 0);
const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png' };

// Serves each folder under its own name, gzip-compressed, and counts the
// bytes of every response body by the kind of file.
function Serve(roots) {
  const sent = {};
  const server = http.createServer((request, response) => {
    const [, root, ...rest] = decodeURIComponent(request.url.split('?')[0]).split('/');
    const name = rest.join('/') || 'index.html';
    const file = roots[root] && path.join(roots[root], path.normalize(name));
    const kind = (path.extname(name) || '.html').slice(1);
    let body = Buffer.alloc(0);
    let status = 404;
    if (file && file.startsWith(roots[root]) && fs.existsSync(file)) {
      body = zlib.gzipSync(fs.readFileSync(file), { level: 9 });
      status = 200;
    }
    sent[kind] = (sent[kind] || 0) + body.length;
    response.writeHead(status, { 'Content-Type': kTypes[path.extname(name)] || 'application/octet-stream', 'Content-Encoding': 'gzip', 'Cache-Control': 'no-store' });
    response.end(body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ server, sent })));
}

// One first visit: the bytes sent for it by kind, and when the first
// picture reached the canvas.
async function Visit(browser, url, sent) {
  for (const kind of Object.keys(sent)) delete sent[kind];
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 1400, height: 900 });
    await page.evaluateOnNewDocument(() => {
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        if (window.firstPicture === undefined) window.firstPicture = performance.now();
        return put.apply(this, args);
      };
    });
    await page.goto(url);
    await page.waitForFunction(() => window.firstPicture !== undefined, { timeout: 20000 });
    const firstPicture = await page.evaluate(() => window.firstPicture);
    // Whatever the page asks for after its first picture on its own (its icon).
    await page.waitForNetworkIdle({ idleTime: 200, timeout: 20000 });
    return { firstPicture, sent: { ...sent } };
  } finally {
    await context.close();
  }
}

// Processor time in nanoseconds of every thread of the browser's process
// group (it was started as the group's leader).
function BrowserNanoseconds(group) {
  let total = 0;
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      if (Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[2]) !== group) continue;
      for (const task of fs.readdirSync(`/proc/${pid}/task`))
        total += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
    } catch (error) {
      // A process or thread that ended meanwhile.
    }
  }
  return total;
}

const demoDir = path.join(__dirname, '..', 'demo');
const kDemo = fs.readdirSync(demoDir).filter((name) => /^GAME_/.test(name))
  .map((slot) => ({ slot, bytes: Array.from(fs.readFileSync(path.join(demoDir, slot, 'TALMERK.DAT'))) }));

// One idle stretch of the page in the given state, in a context of its own:
// the share of one processor the browser used.
async function Idle(browser, url, state) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    if (state === 'by time') await page.evaluateOnNewDocument(() => delete window.FileSystemObserver);
    await page.setViewport({ width: 1400, height: 900 });
    await page.goto(url);
    await page.waitForFunction(() => document.querySelector('canvas').style.width !== '', { timeout: 20000 });
    if (state !== 'no folder') {
      await page.evaluate(async (files) => {
        const game = await (await navigator.storage.getDirectory()).getDirectoryHandle('game', { create: true });
        for (const { slot, bytes } of files) {
          const folder = await game.getDirectoryHandle(slot, { create: true });
          const writable = await (await folder.getFileHandle('TALMERK.DAT', { create: true })).createWritable();
          await writable.write(new Uint8Array(bytes));
          await writable.close();
        }
        window.showDirectoryPicker = async () => game;
      }, kDemo);
      await page.click('#choose');
      await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('game: '), { timeout: 20000 });
    }
    // The picture and what the start asked for settle first.
    await new Promise((resolve) => setTimeout(resolve, 2000));
    const group = browser.process().pid;
    const before = BrowserNanoseconds(group);
    const started = process.hrtime.bigint();
    await new Promise((resolve) => setTimeout(resolve, kIdleSeconds * 1000));
    const used = BrowserNanoseconds(group) - before;
    return used / Number(process.hrtime.bigint() - started);
  } finally {
    await context.close();
  }
}

function Median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

async function Main() {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'talmerk-web-bench-'));
  const { server, sent } = await Serve({ page: pageDir, floor: floorDir });
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await LaunchChromium(scratch);
  const results = { page: [], floor: [] };
  const states = ['no folder', 'observer', 'by time'];
  const shares = Object.fromEntries(states.map((state) => [state, []]));
  try {
    // One visit each first, not counted: the browser's own start-up.
    for (const which of ['page', 'floor']) await Visit(browser, `${base}/${which}/`, sent);
    for (let round = 0; round < kRounds; ++round) {
      const order = round % 2 ? ['floor', 'page'] : ['page', 'floor'];
      for (const which of order) results[which].push(await Visit(browser, `${base}/${which}/`, sent));
    }
    for (let round = 0; kIdleSeconds && round < kRounds; ++round)
      for (const state of round % 2 ? [...states].reverse() : states) shares[state].push(await Idle(browser, `${base}/page/`, state));
  } finally {
    await EndChromium(browser);
    server.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }

  const kinds = [...new Set([...results.page, ...results.floor].flatMap(({ sent }) => Object.keys(sent)))].sort();
  const rows = kinds.map((kind) => [`transfer ${kind}, bytes`, (visit) => visit.sent[kind] || 0, 0]);
  rows.push(['transfer total, bytes', (visit) => Object.values(visit.sent).reduce((a, b) => a + b, 0), 0]);
  rows.push(['first picture, ms', (visit) => visit.firstPicture, 1]);
  console.log(`browser page beside its floor, ${kRounds} rounds turn about, medians; bodies gzip-compressed (level 9)`);
  console.log(`${''.padEnd(30)}${'talmerk'.padStart(10)}${'floor'.padStart(10)}${'ratio'.padStart(8)}`);
  for (const [label, value, digits] of rows) {
    const page = Median(results.page.map(value));
    const floor = Median(results.floor.map(value));
    const ratio = floor ? (page / floor).toFixed(2) : '-';
    console.log(`${label.padEnd(30)}${page.toFixed(digits).padStart(10)}${floor.toFixed(digits).padStart(10)}${ratio.padStart(8)}`);
  }
  if (!kIdleSeconds) return;
  const idleFloor = Median(shares['no folder']);
  console.log(`the browser's share of one processor, ${kIdleSeconds} s idle, ${kRounds} rounds turn about, medians (each round)`);
  for (const state of states) {
    const share = Median(shares[state]);
    const all = shares[state].map((value) => (value * 100).toFixed(2)).join(' ');
    console.log(`${state.padEnd(12)}${(share * 100).toFixed(2).padStart(7)} %${(share / idleFloor).toFixed(2).padStart(8)} x   (${all})`);
  }
}

Main().catch((error) => {
  console.error(error.stack || String(error));
  process.exitCode = 1;
});
