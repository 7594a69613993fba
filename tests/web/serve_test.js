// The page served beside the game by talmerk --serve, in headless Chromium
// as on a phone (390 by 844 at three device pixels a pixel, with touch, and
// the same turned): the whole screen is visible and as large as it fits,
// every slot is chosen by a tap on its line, the bar's PgUp, PgDn and D do
// what their keys do and D offers the report as a download; saves show by
// themselves, and a server that goes away and comes back is followed. After
// each step the canvas must equal talmerk-replay's screenshot for the same
// taps and saves pixel for pixel, the report the replay's byte for byte.
// The page is served by TALMERK (talmerk --serve, whose page is
// BUILD_WEB_DIR's), or without it by a stand-in; the server that goes away
// is always the stand-in, which can come back at the same address.
//
//   node serve_test.js BUILD_WEB_DIR DEMO_DIR TALMERK_REPLAY [TALMERK]
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { PNG } = require('pngjs');
const { LaunchChromium, EndChromium } = require('./chromium.js');
const { StartStandIn, StartTalmerk } = require('./servers.js');

const [webDir, demoDir, replay, talmerk] = process.argv.slice(2).map((p) => path.resolve(p));
// How long a wait for what the page must do may take before it counts as
// never: long, as CI's machine may be busy with more than this test.
const kTimeoutMs = 60000;
const kLost = 'The connection to TALMERK on the computer is lost; the page reconnects by itself when it is back.';
const kTurn = 'Turn the phone for a larger picture.';

const kViews = [
  { name: 'a phone upright', width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  { name: 'a phone turned', width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true },
];

// Smaller than the picture in its own pixels.
const kSmallView = { width: 360, height: 560, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

// A tap on each slot's line, in an order that leaves each selection for
// another, at places from the arrow to the date's end.
const kSlotTaps = [[7, 460], [2, 630], [10, 500], [1, 600], [5, 470], [3, 560], [9, 485], [4, 610], [8, 520], [6, 458]];

function Expected(game, scratch, tokens) {
  const run = fs.mkdtempSync(path.join(scratch, 'replay-'));
  const folder = path.join(run, 'game');
  execFileSync('cp', ['-a', game, folder]);
  const screenshot = path.join(run, 'screen.png');
  execFileSync(replay, ['--dir', folder, '--keys', tokens, '--screenshot', screenshot], { env: { ...process.env, TZ: 'UTC' } });
  const report = path.join(folder, 'TALMERK!.TXT');
  return { rgba: PNG.sync.read(fs.readFileSync(screenshot)).data, report: fs.existsSync(report) ? fs.readFileSync(report) : null };
}

async function WaitFor(what, probe) {
  const until = Date.now() + kTimeoutMs;
  for (;;) {
    const result = await probe();
    if (result.done) return result;
    if (Date.now() > until) throw new Error(`${what}: ${result.why}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

async function WaitForCanvas(page, expected, what) {
  await WaitFor(what, async () => {
    const actual = await page.evaluate(() => {
      const canvas = document.querySelector('canvas');
      return Array.from(canvas.getContext('2d').getImageData(0, 0, 640, 350).data);
    });
    let count = 0;
    let first = '';
    for (let i = 0; i < expected.rgba.length; i += 4) {
      if (actual[i] === expected.rgba[i] && actual[i + 1] === expected.rgba[i + 1] && actual[i + 2] === expected.rgba[i + 2] && actual[i + 3] === 255)
        continue;
      if (count++ === 0) first = ` (the first at x ${(i / 4) % 640}, y ${Math.floor(i / 4 / 640)})`;
    }
    return { done: count === 0, why: `${count} pixels differ${first}` };
  });
}

async function WaitForNotice(page, wanted, what) {
  await WaitFor(what, async () => {
    const notice = await page.$eval('#notice', (e) => e.textContent);
    return { done: wanted(notice), why: `the line under the picture says "${notice}"` };
  });
}

// A tap at the whole page pixel nearest screen pixel (x, y) of the picture,
// as a finger's tap comes; the token of the screen pixel it meets.
async function Tap(page, x, y) {
  const box = await page.$eval('canvas', (e) => e.getBoundingClientRect().toJSON());
  const pageX = Math.round(box.left + ((x + 0.5) * box.width) / 640);
  const pageY = Math.round(box.top + ((y + 0.5) * box.height) / 350);
  await page.touchscreen.tap(pageX, pageY);
  return `CLICK:${Math.floor(((pageX - box.left) * 640) / box.width)},${Math.floor(((pageY - box.top) * 350) / box.height)}`;
}

async function TapButton(page, label) {
  const box = await page.evaluate((label) => {
    const button = [...document.querySelectorAll('button')].find((b) => b.textContent === label && b.offsetParent);
    return button && button.getBoundingClientRect().toJSON();
  }, label);
  if (!box) throw new Error(`no button ${label} is shown`);
  await page.touchscreen.tap(box.left + box.width / 2, box.top + box.height / 2);
}

// The whole picture and the bar on the screen, the picture as large as the
// room above the bar and the line allows, at the picture's proportions.
async function CheckLayout(page, view) {
  const layout = await page.evaluate(() => {
    const rect = (e) => e.getBoundingClientRect().toJSON();
    const buttons = [...document.querySelectorAll('button')].filter((b) => b.offsetParent).map((b) => ({ label: b.textContent, ...rect(b) }));
    return {
      canvas: rect(document.querySelector('canvas')),
      buttons,
      notice: rect(document.getElementById('notice')),
      headerShown: !!document.querySelector('header').offsetParent,
      zoom: visualViewport.scale,
      scrolls: document.documentElement.scrollHeight > innerHeight || document.documentElement.scrollWidth > innerWidth,
    };
  });
  const { canvas } = layout;
  const { width, height } = view;
  const inside = (r) => r.left >= 0 && r.top >= 0 && r.right <= width + 0.01 && r.bottom <= height + 0.01;
  const problems = [];
  if (layout.headerShown) problems.push('the heading is shown');
  if (layout.scrolls || layout.zoom !== 1) problems.push(`the page is larger than the screen (zoomed to ${layout.zoom})`);
  if (!inside(canvas)) problems.push(`the picture ${JSON.stringify(canvas)} is not all on the ${width} by ${height} screen`);
  if (Math.abs(canvas.width * 350 - canvas.height * 640) > 640) problems.push(`the picture is ${canvas.width} by ${canvas.height}`);
  const devicePixels = canvas.width * view.deviceScaleFactor;
  // Page lengths are kept in 64ths of a pixel.
  if (Math.abs(devicePixels - Math.round(devicePixels)) > view.deviceScaleFactor / 64) problems.push(`the picture is ${devicePixels} device pixels wide`);
  const labels = layout.buttons.map((b) => b.label).join(' ');
  if (labels !== 'PgUp PgDn D') problems.push(`the buttons shown are "${labels}"`);
  for (const button of layout.buttons) if (!inside(button) || button.top < canvas.bottom) problems.push(`${button.label} is not under the picture on the screen`);
  const room = height - (layout.notice.bottom - canvas.bottom);
  if (canvas.width < width - 1 && canvas.height < room - 1) problems.push(`the picture (${canvas.width} by ${canvas.height}) could be larger`);
  if (problems.length) throw new Error(problems.join('; '));
}

// A save: the slot's file cut to a part of its units, with a new time.
function Save(game, slot, part, time) {
  const file = path.join(game, `GAME_${slot}`, 'TALMERK.DAT');
  const bytes = fs.readFileSync(file);
  fs.writeFileSync(file, bytes.subarray(0, Math.floor(bytes.length / 14 / part) * 14));
  fs.utimesSync(file, new Date(time), new Date(time));
}

// A fresh context with a phone's view of the served page, the report's
// downloads into a folder; every console error kept, but for the page's one
// inline script, which the server's policy does not run (the page then asks
// for the wasm itself), and what could not be loaded while the server is
// away or a save is held.
async function OpenServed(browser, scratch, view, address) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const opened = { context, page, errors: [], failing: false, downloads: fs.mkdtempSync(path.join(scratch, 'downloads-')) };
  page.on('console', (message) => {
    const text = message.text();
    if (message.type() !== 'error' || /^Executing inline script violates/.test(text)) return;
    if (!(opened.failing && /^Failed to load resource/.test(text))) opened.errors.push(text);
  });
  page.on('pageerror', (error) => opened.errors.push(String(error)));
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: opened.downloads, browserContextId: context.id });
  // (The session stays: the downloads go where it says as long as it does.)
  await page.emulateTimezone('UTC');
  await page.setViewport(view);
  await page.goto(address);
  opened.check = () => {
    if (opened.errors.length) throw new Error(`the console says: ${opened.errors.join(' | ')}`);
  };
  return opened;
}

async function RunView(browser, scratch, view, game, server) {
  const { context, page, downloads, check } = await OpenServed(browser, scratch, view, server.address);
  try {
    let tokens = '';
    await WaitForCanvas(page, Expected(game, scratch, tokens), 'the first picture');
    await CheckLayout(page, view);
    await WaitForNotice(page, (notice) => notice.includes(kTurn) === !view.isLandscape, `the hint to turn the phone only upright`);

    for (const [slot, x] of kSlotTaps) {
      const y = (slot + 1) * 14 + ((slot * 5) % 14);
      tokens += ` ${await Tap(page, x, y)}`;
      await WaitForCanvas(page, Expected(game, scratch, tokens), `a tap on slot ${slot}'s line`);
    }
    tokens += ` ${await Tap(page, 170, 100)}`;
    await WaitForCanvas(page, Expected(game, scratch, tokens), 'a tap on a cell');

    Save(game, 4, 2, '2024-05-01T12:34:56Z');
    server.Saved([4]);
    tokens += ' CHANGED:4';
    await WaitForCanvas(page, Expected(game, scratch, tokens), 'a save shows by itself');

    for (const [label, token] of [['PgDn', 'PGDN'], ['PgUp', 'PGUP'], ['D', 'd']]) {
      await TapButton(page, label);
      tokens += ` ${token}`;
      await WaitForCanvas(page, Expected(game, scratch, tokens), `the button ${label}`);
    }
    const { report } = Expected(game, scratch, tokens);
    await WaitFor('D offers the report as a download', async () => {
      const file = path.join(downloads, 'TALMERK!.TXT');
      const got = fs.existsSync(file) ? fs.readFileSync(file) : null;
      return { done: !!got && got.equals(report), why: got ? `TALMERK!.TXT of ${got.length} bytes, the replay's ${report.length}` : 'none yet' };
    });
    await WaitForNotice(page, (notice) => notice.startsWith('D: the report TALMERK!.TXT is offered as a download.'), 'D says so');
    await CheckLayout(page, view);
    check();
  } finally {
    await context.close();
  }
}

// A save still being written when its notice comes (the next save begun at
// once) is asked for again until it is finished. The server goes away (its
// address kept, as over a network that drops for a while); a save made
// meanwhile shows once it is back.
async function RunBusyAndAway(browser, scratch, view, game) {
  let server = await StartStandIn(webDir, game);
  const opened = await OpenServed(browser, scratch, view, server.address);
  const { page } = opened;
  try {
    await WaitForCanvas(page, Expected(game, scratch, ''), 'the first picture');
    await CheckLayout(page, view);
    opened.failing = true;
    server.Hold(5);
    Save(game, 5, 2, '2024-05-01T10:00:00Z');
    server.Saved([5]);
    await WaitFor('the page asks for the save being written', async () => ({ done: server.AskedWhileHeld(5) > 0, why: 'it did not' }));
    server.Release(5);
    await WaitForCanvas(page, Expected(game, scratch, 'CHANGED:5'), 'the save once it is finished');
    opened.failing = false;

    const { port, token } = server;
    opened.failing = true;
    await server.Stop();
    await WaitForNotice(page, (notice) => notice === kLost, 'the page says the server is gone');
    Save(game, 2, 3, '2024-05-02T08:00:00Z');
    server = await StartStandIn(webDir, game, port, token);
    await WaitForNotice(page, (notice) => notice !== kLost, 'the page finds the server again');
    opened.failing = false;
    await WaitForCanvas(page, Expected(game, scratch, 'CHANGED:5 CHANGED:2'), 'the save made while the server was away');
    await CheckLayout(page, view);
    opened.check();
  } finally {
    await opened.context.close();
    await server.Stop();
  }
}

async function Main() {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'talmerk-serve-'));
  const browser = await LaunchChromium(scratch, { TZ: 'UTC' });
  const serving = talmerk ? 'talmerk --serve' : 'a stand-in';
  const cases = [
    ...kViews.map((view) => [`${serving} to ${view.name}: the whole screen, taps on every slot's line and a cell, a save, the bar, the report`,
      async (game) => {
        const server = await (talmerk ? StartTalmerk(talmerk, game, scratch) : StartStandIn(webDir, game));
        try {
          await RunView(browser, scratch, view, game, server);
        } finally {
          await server.Stop();
        }
      }]),
    ['on a small screen of one device pixel a pixel: a save still being written is asked for again; a server that goes away is said to be gone, and followed again when it is back',
      (game) => RunBusyAndAway(browser, scratch, kSmallView, game)],
  ];
  let failed = 0;
  try {
    for (const [name, run] of cases) {
      const game = path.join(fs.mkdtempSync(path.join(scratch, 'game-')), 'game');
      execFileSync('cp', ['-a', demoDir, game]);
      try {
        await run(game);
        console.log(`ok: ${name}`);
      } catch (error) {
        ++failed;
        console.log(`FAILED: ${name}: ${error.message}`);
      }
    }
  } finally {
    await EndChromium(browser);
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  console.log(`${cases.length - failed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
}

Main().catch((error) => {
  console.log(`FAILED: ${error.stack || error}`);
  process.exitCode = 1;
});
