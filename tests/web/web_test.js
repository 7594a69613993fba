// The browser build in headless Chromium: the page is served from build-web/
// on 127.0.0.1, given a copy of the demo game folder (or one of slot files
// dated 1970 to 2110) through its folder input, sent keys and clicks; its canvas must equal talmerk-replay's
// screenshot for the same keys pixel for pixel, and its downloaded report
// the replay's report byte for byte.
//
//   node web_test.js BUILD_WEB_DIR DEMO_DIR TALMERK_REPLAY
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { PNG } = require('pngjs');
const puppeteer = require('puppeteer-core');

const [webDir, demoDir, replay] = process.argv.slice(2).map((p) => path.resolve(p));
const kTimeoutMs = 10000;

// Each case: what the user does in the page, and the same as replay tokens
// (one a step where each step is compared). Keys are puppeteer's names of
// keyboard places (US layout), or a place with what another layout types
// there and the modifiers held.
const kCases = [
  {
    name: 'slot keys, arrows and pages walk the panels; ESC ends the program',
    steps: ['Digit3', 'ArrowRight', 'ArrowRight', 'ArrowDown', 'PageDown', 'Digit7', 'ArrowLeft', 'ArrowUp'],
    tokens: '3 RIGHT RIGHT DOWN PGDN 7 LEFT UP',
    thenEscape: true,
  },
  {
    name: 'American: Shift with the number row types ! @ ), no slot; Shift with the keypad without NumLock types its digit; the slot folder in lower case is found',
    steps: ['Digit2', ['Shift', 'Digit1'], ['Shift', 'Digit2'], ['Shift', 'Digit0'], ['Shift', 'Numpad8'], 'Backquote'],
    tokens: '2 ! @ ) 8 `',
    eachStep: true,
  },
  {
    name: 'French: the number row gives its digit with and without Shift; AltGr and the letters type what the layout types',
    steps: [
      { code: 'Digit7', key: 'è' }, { code: 'Digit3', key: '"' }, { code: 'Digit7', key: 'è' },
      { code: 'Digit3', key: '3', held: ['Shift'] }, { code: 'Digit0', key: '@', held: ['Control', 'Alt'] },
      { code: 'KeyQ', key: 'a' },
    ],
    tokens: '7 3 7 3 @ a',
    eachStep: true,
  },
  {
    name: 'German: the number row gives its digit, and with Shift what the layout types',
    steps: [
      { code: 'Digit3', key: '3' }, { code: 'Digit1', key: '!', held: ['Shift'] },
      { code: 'Digit0', key: '=', held: ['Shift'] }, { code: 'Digit3', key: '§', held: ['Shift'] },
      { code: 'KeyY', key: 'z' },
    ],
    tokens: '3 ! = 0x15 z',
    eachStep: true,
  },
  {
    name: 'Ctrl and Alt with a letter, function keys and the keypad as the BIOS gives them',
    steps: ['Digit5', ['Control', 'KeyA'], 'F5', ['Alt', 'KeyQ'], 'Numpad2', 'Tab'],
    tokens: '5 0x01 F5 0x00 0x10 DOWN TAB',
  },
  {
    name: 'a click on a cell puts the cursor there; a click off the panels does nothing',
    steps: ['Digit4', { click: [150, 90] }, { click: [300, 300] }, { click: [240, 100] }],
    tokens: '4 CLICK:150,90 CLICK:300,300 CLICK:240,100',
  },
  {
    name: 'on a high-density screen the picture stays whole and clicks still meet their pixel',
    deviceScaleFactor: 2,
    steps: ['Digit6', { click: [170, 80] }, 'ArrowRight'],
    tokens: '6 CLICK:170,80 RIGHT',
  },
  {
    name: 'D offers the report of the next slot loaded as a download',
    steps: ['Digit3', 'KeyD', 'ArrowDown'],
    tokens: '3 d DOWN',
    report: true,
  },
  {
    name: 'the same folder picked again after a save shows the new file without a key',
    steps: ['Digit3', 'ArrowRight'],
    tokens: '3 RIGHT',
    saveAndPickAgain: 'GAME_3',
  },
  {
    name: 'the page works opened from a folder, without a web server',
    fromFolder: true,
    steps: ['Digit9', 'ArrowLeft'],
    tokens: '9 LEFT',
  },
  {
    name: 'slot dates from 1970 to 2110 show as on Linux, in UTC',
    dated: true,
    steps: ['Digit0'],
    tokens: '0',
  },
  {
    name: 'slot dates from 1970 to 2110 show as on Linux, in Europe/Berlin in summer and winter',
    dated: true,
    zone: 'Europe/Berlin',
    steps: ['Digit0'],
    tokens: '0',
  },
];

// The times of the slot files of the dated folder, slot 1 to 10, in UTC:
// the ends of the FAT range and of 32-bit seconds, and 2058 in winter and
// in summer.
const kSlotTimes = [
  '1970-01-01T00:00:00Z', '1979-12-31T23:59:59Z', '1980-01-01T00:00:00Z', '2038-01-19T03:14:07Z',
  '2038-01-19T03:14:08Z', '2058-01-15T10:34:00Z', '2058-07-15T10:34:00Z', '2107-12-31T23:59:59Z',
  '2108-01-01T00:00:00Z', '2110-06-01T12:00:00Z',
];

function Serve(root) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const server = http.createServer((request, response) => {
    const file = path.join(root, path.normalize(decodeURIComponent(request.url.split('?')[0])));
    const name = file.endsWith('/') ? path.join(file, 'index.html') : file;
    fs.readFile(name, (error, data) => {
      if (error || !name.startsWith(root)) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { 'Content-Type': types[path.extname(name)] || 'application/octet-stream' });
      response.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The demo folder with one slot folder and its file in lower case, the
// times kept.
function GameFolder(scratch) {
  const game = path.join(scratch, 'game');
  execFileSync('cp', ['-a', demoDir, game]);
  fs.renameSync(path.join(game, 'GAME_2'), path.join(game, 'game_2'));
  fs.renameSync(path.join(game, 'game_2', 'TALMERK.DAT'), path.join(game, 'game_2', 'talmerk.dat'));
  return game;
}

// All ten slots, each file with its time of kSlotTimes.
function DatedFolder(scratch) {
  const game = path.join(fs.mkdtempSync(path.join(scratch, 'dated-')), 'dated');
  kSlotTimes.forEach((time, i) => {
    const slotFolder = path.join(game, `GAME_${i + 1}`);
    fs.mkdirSync(slotFolder, { recursive: true });
    const file = path.join(slotFolder, 'TALMERK.DAT');
    fs.copyFileSync(path.join(demoDir, `GAME_${(i % 9) + 1}`, 'TALMERK.DAT'), file);
    fs.utimesSync(file, new Date(time), new Date(time));
  });
  return game;
}

// The game saved again into a copy of the folder, under the same name: the
// slot's file loses its second half and gets a new time.
function SavedAgain(game, scratch, slotFolder) {
  const game2 = path.join(fs.mkdtempSync(path.join(scratch, 'saved-')), path.basename(game));
  execFileSync('cp', ['-a', game, game2]);
  const file = path.join(game2, slotFolder, 'TALMERK.DAT');
  const records = fs.statSync(file).size / 14;
  fs.truncateSync(file, Math.floor(records / 2) * 14);
  fs.utimesSync(file, new Date('2024-05-01T12:34:56Z'), new Date('2024-05-01T12:34:56Z'));
  return game2;
}

function Expected(game, scratch, tokens, zone = 'UTC') {
  const run = fs.mkdtempSync(path.join(scratch, 'replay-'));
  const folder = path.join(run, 'game');
  execFileSync('cp', ['-a', game, folder]);
  const screenshot = path.join(run, 'screen.png');
  execFileSync(replay, ['--dir', folder, '--keys', tokens, '--screenshot', screenshot], { env: { ...process.env, TZ: zone } });
  const report = path.join(folder, 'TALMERK!.TXT');
  return { rgba: PNG.sync.read(fs.readFileSync(screenshot)).data, report: fs.existsSync(report) ? fs.readFileSync(report) : null };
}

async function Canvas(page) {
  return page.evaluate(() => {
    const canvas = document.querySelector('canvas');
    return Array.from(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data);
  });
}

// How many pixels differ, and where the first one is.
function Differing(actual, expected) {
  let count = 0;
  let first = '';
  for (let i = 0; i < expected.length; i += 4) {
    if (actual[i] === expected[i] && actual[i + 1] === expected[i + 1] && actual[i + 2] === expected[i + 2] && actual[i + 3] === 255)
      continue;
    if (count++ === 0) first = ` (the first at x ${(i / 4) % 640}, y ${Math.floor(i / 4 / 640)})`;
  }
  return { count, why: `${count} pixels differ${first}` };
}

// The modifier bits of Chromium's DevTools protocol.
const kModifiers = { Alt: 1, Control: 2, Meta: 4, Shift: 8 };

async function Step(page, step) {
  if (typeof step === 'string') return page.keyboard.press(step);
  if (Array.isArray(step)) {
    await page.keyboard.down(step[0]);
    await page.keyboard.press(step[1]);
    return page.keyboard.up(step[0]);
  }
  if (step.code) {
    const session = await page.createCDPSession();
    const modifiers = (step.held || []).reduce((bits, name) => bits | kModifiers[name], 0);
    const key = { code: step.code, key: step.key, modifiers };
    await session.send('Input.dispatchKeyEvent', { type: 'keyDown', text: step.key, ...key });
    await session.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
    return session.detach();
  }
  const box = await page.evaluate(() => {
    const r = document.querySelector('canvas').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const [x, y] = step.click;
  return page.mouse.click(box.left + ((x + 0.5) * box.width) / 640, box.top + ((y + 0.5) * box.height) / 350);
}

async function WaitFor(what, probe) {
  const until = Date.now() + kTimeoutMs;
  for (;;) {
    const result = await probe();
    if (result.done) return result;
    if (Date.now() > until) throw new Error(`${what}: ${result.why}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function PickFolder(page, folder, slots) {
  const input = await page.waitForSelector('input[type=file][webkitdirectory]');
  await input.uploadFile(folder);
  await WaitFor('the folder is read', async () => {
    const status = await page.$eval('#status', (e) => e.textContent);
    return { done: status.startsWith(`${path.basename(folder)}: ${slots} save folders`), why: `status "${status}"` };
  });
}

// Where the browser keeps a folder open, the page checks it by itself. The
// test hands it a folder of the browser's own private file system in place
// of the user's pick, with the game's files: their times are the browser's,
// and the replay's copy takes them over.
async function RunKeptFolderCase(browser, url, game, scratch) {
  const files = execFileSync('find', ['.', '-type', 'f'], { cwd: game, encoding: 'utf8' }).split('\n').filter(Boolean)
    .map((file) => ({ path: file.slice(2), bytes: Array.from(fs.readFileSync(path.join(game, file))) }));
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  try {
    await page.setViewport({ width: 1400, height: 900 });
    await page.emulateTimezone('UTC');
    await page.goto(url);
    const write = async (files) => {
      const times = {};
      for (const { path, bytes } of files) {
        let folder = await (await navigator.storage.getDirectory()).getDirectoryHandle('game', { create: true });
        const parts = path.split('/');
        for (const part of parts.slice(0, -1)) folder = await folder.getDirectoryHandle(part, { create: true });
        const handle = await folder.getFileHandle(parts[parts.length - 1], { create: true });
        const writable = await handle.createWritable();
        await writable.write(new Uint8Array(bytes));
        await writable.close();
        times[path] = (await handle.getFile()).lastModified;
      }
      return times;
    };
    const folder = path.join(fs.mkdtempSync(path.join(scratch, 'kept-')), 'game');
    execFileSync('cp', ['-a', game, folder]);
    const takeTimes = (times) => {
      for (const [file, ms] of Object.entries(times)) fs.utimesSync(path.join(folder, file), ms / 1000, ms / 1000);
    };
    takeTimes(await page.evaluate(write, files));
    await page.evaluate(() => {
      window.showDirectoryPicker = async () => (await navigator.storage.getDirectory()).getDirectoryHandle('game');
    });
    await page.click('#choose');
    await WaitFor('the folder is read', async () => {
      const status = await page.$eval('#status', (e) => e.textContent);
      return { done: status === 'game: 9 save folders, updated while the page is open.', why: `status "${status}"` };
    });
    for (const step of ['Digit3', 'ArrowRight']) await Step(page, step);

    // The game saves slot 3 again: half its units, a new time.
    const saved = fs.readFileSync(path.join(folder, 'GAME_3', 'TALMERK.DAT'));
    const half = Array.from(saved.subarray(0, Math.floor(saved.length / 28) * 14));
    fs.writeFileSync(path.join(folder, 'GAME_3', 'TALMERK.DAT'), Buffer.from(half));
    takeTimes(await page.evaluate(write, [{ path: 'GAME_3/TALMERK.DAT', bytes: half }]));
    const afterSave = Expected(folder, scratch, '3 RIGHT CHANGED');
    await WaitFor('the save shows without a key', async () => {
      const differing = Differing(await Canvas(page), afterSave.rgba);
      return { done: differing.count === 0, why: differing.why };
    });

    await Step(page, 'KeyD');
    const report = Expected(folder, scratch, '3 RIGHT CHANGED d');
    await WaitFor('the report is written into the folder', async () => {
      const written = await page.evaluate(async () => {
        const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle('game');
        try {
          return Array.from(new Uint8Array(await (await (await folder.getFileHandle('TALMERK!.TXT')).getFile()).arrayBuffer()));
        } catch (error) {
          return null;
        }
      });
      return {
        done: written !== null && Buffer.from(written).equals(report.report),
        why: written === null ? 'no TALMERK!.TXT' : `TALMERK!.TXT of ${written.length} bytes, the replay's ${report.report.length}`,
      };
    });
    const differing = Differing(await Canvas(page), report.rgba);
    if (differing.count !== 0) throw new Error(`after D: ${differing.why}`);
  } finally {
    await context.close();
  }
}

async function RunCase(browser, url, demoGame, scratch, testCase) {
  const game = testCase.dated ? DatedFolder(scratch) : demoGame;
  const slots = testCase.dated ? kSlotTimes.length : 9;
  const zone = testCase.zone || 'UTC';
  const saved = testCase.saveAndPickAgain ? SavedAgain(game, scratch, testCase.saveAndPickAgain) : null;
  // The replay's CHANGED is the page's news of the folder picked again.
  const expected = saved ? Expected(saved, scratch, `${testCase.tokens} CHANGED`) : Expected(game, scratch, testCase.tokens, zone);
  const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  try {
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, browserContextId: context.id });
    const ratio = testCase.deviceScaleFactor || 1;
    await page.setViewport({ width: 1400, height: 900, deviceScaleFactor: ratio });
    await page.emulateTimezone(zone);
    await page.goto(testCase.fromFolder ? `file://${webDir}/index.html` : url);
    // The program sizes the canvas once it runs.
    await page.waitForFunction(() => window.Module && Module.calledRun, { timeout: kTimeoutMs });

    // The page's one canvas holds the picture at its own size; CSS scales it
    // by the largest whole step that fits, in device pixels.
    const layout = await page.evaluate(() => {
      const canvases = document.querySelectorAll('canvas');
      const r = canvases[0].getBoundingClientRect();
      const free = (innerHeight - document.querySelector('header').offsetHeight) * devicePixelRatio;
      return { count: canvases.length, width: canvases[0].width, height: canvases[0].height, cssWidth: r.width, cssHeight: r.height, free };
    });
    const scale = Math.floor(Math.min((1400 * ratio) / 640, layout.free / 350));
    if (layout.count !== 1 || layout.width !== 640 || layout.height !== 350 ||
        layout.cssWidth * ratio !== 640 * scale || layout.cssHeight * ratio !== 350 * scale)
      throw new Error(`canvas layout ${JSON.stringify(layout)}, wanted one 640x350 canvas shown ${scale} times`);

    await PickFolder(page, game, slots);
    const tokens = testCase.tokens.split(' ');
    for (const [i, step] of testCase.steps.entries()) {
      await Step(page, step);
      if (!testCase.eachStep || i === testCase.steps.length - 1) continue;
      const sofar = Expected(game, scratch, tokens.slice(0, i + 1).join(' '), zone);
      await WaitFor(`the canvas equals the replay after ${tokens[i]}`, async () => {
        const differing = Differing(await Canvas(page), sofar.rgba);
        return { done: differing.count === 0, why: differing.why };
      });
    }
    if (saved) await PickFolder(page, saved, slots);

    await WaitFor('the canvas equals the replay', async () => {
      const differing = Differing(await Canvas(page), expected.rgba);
      return { done: differing.count === 0, why: differing.why };
    });
    if (testCase.thenEscape) {
      // The program ends as on the PC: the picture goes, and the page says so.
      await page.keyboard.press('Escape');
      await WaitFor('ESC ends the program', async () => {
        const status = await page.$eval('#status', (e) => e.textContent);
        const shown = (await Canvas(page)).filter((value, i) => i % 4 === 3 && value !== 0).length;
        return { done: status.startsWith('TALMERK has ended') && shown === 0, why: `status "${status}", ${shown} pixels still shown` };
      });
    }
    if (testCase.report) {
      const file = path.join(downloads, 'TALMERK!.TXT');
      await WaitFor('the report is downloaded', async () => ({
        done: fs.existsSync(file) && fs.readdirSync(downloads).length === 1,
        why: `downloads: ${fs.readdirSync(downloads).join(', ') || 'none'}`,
      }));
      if (!expected.report || !fs.readFileSync(file).equals(expected.report))
        throw new Error(`the downloaded report (${fs.statSync(file).size} bytes) differs from the replay's (${expected.report ? expected.report.length : 'none'})`);
    }
  } finally {
    await context.close();
  }
}

async function Main() {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'talmerk-web-'));
  const game = GameFolder(scratch);
  const server = await Serve(webDir);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const home = path.join(scratch, 'home');
  fs.mkdirSync(home);
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${path.join(scratch, 'profile')}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args,
    env: { ...process.env, HOME: home, TZ: 'UTC' },
    headless: true,
    userDataDir: path.join(scratch, 'profile'),
  });
  const pid = browser.process().pid;
  let passed = 0;
  let failed = 0;
  try {
    for (const testCase of kCases) {
      try {
        await RunCase(browser, url, game, scratch, testCase);
        ++passed;
        console.log(`ok: ${testCase.name}`);
      } catch (error) {
        ++failed;
        console.log(`FAILED: ${testCase.name}: ${error.message}`);
      }
    }
    const kept = 'a kept folder: a new save shows by itself, D writes the report into the folder';
    try {
      await RunKeptFolderCase(browser, url, game, scratch);
      ++passed;
      console.log(`ok: ${kept}`);
    } catch (error) {
      ++failed;
      console.log(`FAILED: ${kept}: ${error.message}`);
    }
  } finally {
    // Whatever happened above, the browser ends with the test: asked first,
    // then its process group (it was started as the group's leader) killed.
    await Promise.race([browser.close().catch(() => {}), new Promise((resolve) => setTimeout(resolve, 5000))]);
    try {
      process.kill(-pid, 'SIGKILL');
    } catch (error) {
      if (error.code !== 'ESRCH') throw error;
    }
    server.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
}

Main().catch((error) => {
  console.log(`FAILED: ${error.stack || error}`);
  process.exitCode = 1;
});
