// A save, from the writer's close to the served page's picture on a phone
// (headless Chromium, 390 by 844 at three device pixels a pixel): the page
// of talmerk --serve beside its floor, a stand-in server that sends its
// change notice the moment the writer has closed the file and a page
// (bench/serve_page_floor/) that fetches the slot's file and puts a picture of
// it on a canvas. Turn about, medians of the rounds. The time of the close
// and of the picture (the page's putImageData) are both read from the
// system's clock.
//
//   node serve_page_bench.js FLOOR_DIR TALMERK DEMO_DIR [--rounds N]
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { LaunchChromium, EndChromium } = require('../tests/web/chromium.js');
const { StartStandIn, StartTalmerk } = require('../tests/web/servers.js');

const [floorDir, talmerk, demoDir] = process.argv.slice(2, 5).map((p) => path.resolve(p));
const roundsAt = process.argv.indexOf('--rounds');
const kRounds = roundsAt > 0 ? Number(process.argv[roundsAt + 1]) : 20;
const kSlot = 3;
const kTimeoutMs = 10000;

const Now = () => performance.timeOrigin + performance.now();

function Median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// The page of a server, its pictures' times kept; ready once its stream is
// open (the first notice would be lost before).
async function OpenPage(browser, server) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await page.evaluateOnNewDocument(() => {
    window.pictures = [];
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      window.pictures.push(performance.timeOrigin + performance.now());
      return put.apply(this, args);
    };
    const Open = EventSource;
    window.EventSource = function (...args) {
      const events = new Open(...args);
      events.addEventListener('hello', () => (window.listening = true));
      return events;
    };
    window.EventSource.CLOSED = Open.CLOSED;
  });
  await page.goto(server.address);
  await page.waitForFunction(() => window.listening, { timeout: kTimeoutMs });
  return { context, page };
}

// One save as a game makes it, the file cut and written anew and closed;
// the time from the close to the next picture.
async function Round(subject, round) {
  const { page, game, server, bytes } = subject;
  const before = await page.evaluate(() => window.pictures.length);
  const file = path.join(game, `GAME_${kSlot}`, 'TALMERK.DAT');
  const descriptor = fs.openSync(file, 'w');
  fs.writeSync(descriptor, bytes.subarray(0, (round % 2 ? bytes.length / 14 / 2 : bytes.length / 14) * 14));
  fs.closeSync(descriptor);
  const closed = Now();
  server.Saved([kSlot]);
  await page.waitForFunction((before) => window.pictures.length > before, { timeout: kTimeoutMs, polling: 5 }, before);
  const picture = await page.evaluate((before) => window.pictures[before], before);
  return picture - closed;
}

async function Main() {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'talmerk-serve-bench-'));
  const browser = await LaunchChromium(scratch, { TZ: 'UTC' });
  const subjects = [];
  try {
    for (const [name, Start] of [
      ['talmerk --serve', (game) => StartTalmerk(talmerk, game, scratch)],
      ['floor', (game) => StartStandIn(floorDir, game)],
    ]) {
      const game = path.join(fs.mkdtempSync(path.join(scratch, 'game-')), 'game');
      execFileSync('cp', ['-a', demoDir, game]);
      const server = await Start(game);
      const { context, page } = await OpenPage(browser, server);
      subjects.push({ name, game, server, context, page, times: [], bytes: fs.readFileSync(path.join(game, `GAME_${kSlot}`, 'TALMERK.DAT')) });
    }
    for (let round = 0; round < kRounds; ++round) {
      const order = round % 2 ? [...subjects].reverse() : subjects;
      for (const subject of order) subject.times.push(await Round(subject, round));
    }
  } finally {
    for (const { context, server } of subjects) {
      await context.close();
      await server.Stop();
    }
    await EndChromium(browser);
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  const [served, floor] = subjects.map(({ times }) => Median(times));
  console.log(`a save, from the writer's close to the phone page's picture, median of ${kRounds} rounds:`);
  for (const { name, times } of subjects)
    console.log(`  ${name}: ${Median(times).toFixed(1)} ms (from ${Math.min(...times).toFixed(1)} to ${Math.max(...times).toFixed(1)} ms)`);
  console.log(`  talmerk --serve is ${(served - floor).toFixed(1)} ms behind its floor, ${(served / floor).toFixed(2)} times`);
}

Main().catch((error) => {
  console.log(`FAILED: ${error.stack || error}`);
  process.exitCode = 1;
});
