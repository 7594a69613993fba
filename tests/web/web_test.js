// The browser build in headless Chromium: the page is served from build/web-site/
// on 127.0.0.1, given a game folder (a copy of the demo, one of slot files
// dated 1970 to 2110, folders with odd names, files it cannot read) through
// its folder input, its demo button or a folder the browser keeps, sent keys
// and clicks; its canvas must equal talmerk-replay's screenshot for the same
// keys pixel for pixel, its report the replay's byte for byte, and its
// console must stay free of errors. Random runs of picks, keys and saves
// check where the page's reports go.
//
//   node web_test.js BUILD_WEB_DIR DEMO_DIR TALMERK_REPLAY
//   (TALMERK_WEB_SEED=<seed> starts the random runs at that seed)
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const vm = require('node:vm');
const { PNG } = require('pngjs');
const { LaunchChromium, EndChromium } = require('./chromium.js');

const [webDir, demoDir, replay] = process.argv.slice(2).map((p) => path.resolve(p));
// How long a wait for what the page must do may take before it counts as
// never: long, as CI's machine may be busy with more than this test.
const kTimeoutMs = 60000;

// Each case: what the user does in the page, and the same as replay tokens
// (one a step where each step is compared). Keys are puppeteer's names of
// keyboard places (US layout), or a place with what another layout types
// there and the modifiers held.
const kCases = [
  {
    name: 'slot keys, arrows and pages walk the panels; ESC ends the program, Start again starts it afresh in the same folder',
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
    name: 'D offers the report of the next slot loaded as a download and says so under the picture until the next key',
    steps: ['Digit3', 'KeyD'],
    tokens: '3 d',
    report: 'D: the report TALMERK!.TXT is offered as a download (this folder was opened for reading only).',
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
    folder: 'dated',
    steps: ['Digit0'],
    tokens: '0',
  },
  {
    name: 'slot dates from 1970 to 2110 show as on Linux, in Europe/Berlin in summer and winter',
    folder: 'dated',
    zone: 'Europe/Berlin',
    steps: ['Digit0'],
    tokens: '0',
  },
  {
    name: 'Try the demo shows the demo game folder built into the page',
    folder: 'demo button',
    steps: ['Digit4', 'ArrowDown'],
    tokens: '4 DOWN',
  },
  {
    name: 'a slot folder picked itself means its game folder: its slot comes as if just saved',
    folder: 'slot folder',
    steps: ['ArrowRight'],
    tokens: 'CHANGED:3 RIGHT',
  },
  {
    name: 'any character in the folder\'s name works, a backslash too',
    folder: 'odd name',
    steps: ['Digit3'],
    tokens: '3',
  },
  {
    name: 'a slot file over 2 GiB and one the browser cannot read show their slots empty, the status says which, the others load',
    folder: 'unreadable',
    steps: ['Digit4', 'Digit5', 'Digit6'],
    tokens: '4 5 6',
    eachStep: true,
  },
];

// The status after each kind of folder is read; slots is the number of
// save folders found.
const kStatus = {
  'demo button': () => 'The demo game: 9 save folders.',
  'slot folder': () => 'GAME_3 is a save folder: its slot is shown alone. Choose the folder above it to see every slot.',
  unreadable: (name) =>
    `${name}: 9 save folders. GAME_4\\TALMERK.DAT is too large for a save (2.0 GiB): its slot is shown empty. ` +
    'GAME_5\\TALMERK.DAT cannot be read (The file could not be read.): its slot is shown empty.',
};

// The time that marks the slot file the browser is made unable to read.
const kUnreadableTime = new Date('2001-02-03T04:05:06Z');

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

// The demo game folder as the page carries it, each slot file with the time
// the page gives it: a page built from a source archive dates them when the
// commit was made, not when the checkout was. Its files must be the demo's.
function DemoOfThePage(scratch) {
  const context = {};
  vm.runInNewContext(fs.readFileSync(path.join(webDir, 'talmerk-demo.js'), 'utf8'), context);
  const game = path.join(fs.mkdtempSync(path.join(scratch, 'page-demo-')), 'demo');
  for (const [key, [seconds, base64]] of Object.entries(context.talmerkDemo)) {
    const slot = key.split('\\')[0];
    const bytes = Buffer.from(base64, 'base64');
    if (!bytes.equals(fs.readFileSync(path.join(demoDir, slot, 'TALMERK.DAT'))))
      throw new Error(`the page's demo ${key} is not the demo's`);
    const file = path.join(game, slot, 'TALMERK.DAT');
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, bytes);
    fs.utimesSync(file, seconds, seconds);
  }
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

// The demo under a name with a backslash and other characters that paths,
// markup and patterns give a meaning to.
function OddNameFolder(scratch) {
  const game = path.join(fs.mkdtempSync(path.join(scratch, 'odd-')), 'we\\ird #%&<b>?*"\' ñ');
  execFileSync('cp', ['-a', demoDir, game]);
  return game;
}

// A copy of the demo's GAME_3 alone, in a game folder of its own.
function SlotFolderOnly(scratch) {
  const game = path.join(fs.mkdtempSync(path.join(scratch, 'slot-')), 'game');
  fs.mkdirSync(game);
  execFileSync('cp', ['-a', path.join(demoDir, 'GAME_3'), game]);
  return path.join(game, 'GAME_3');
}

// The demo with slot 4's file grown past 2 GiB (sparse, all zeros after its
// units) and slot 5's file dated kUnreadableTime, which the page is made
// unable to read; and the same as the replay is to see it: slot 5 empty.
function UnreadableFolders(scratch) {
  const game = path.join(fs.mkdtempSync(path.join(scratch, 'unreadable-')), 'game');
  execFileSync('cp', ['-a', demoDir, game]);
  const big = path.join(game, 'GAME_4', 'TALMERK.DAT');
  const bigTime = fs.statSync(big).mtime;
  fs.truncateSync(big, 2 ** 31 + 14);
  fs.utimesSync(big, bigTime, bigTime);
  const unreadable = path.join(game, 'GAME_5', 'TALMERK.DAT');
  fs.utimesSync(unreadable, kUnreadableTime, kUnreadableTime);
  const seen = path.join(fs.mkdtempSync(path.join(scratch, 'seen-')), 'game');
  execFileSync('cp', ['-a', game, seen]);
  fs.truncateSync(path.join(seen, 'GAME_5', 'TALMERK.DAT'), 0);
  fs.utimesSync(path.join(seen, 'GAME_5', 'TALMERK.DAT'), kUnreadableTime, kUnreadableTime);
  return { game, seen };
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

async function WaitForStatus(page, prefix) {
  await WaitFor('the folder is read', async () => {
    const status = await page.$eval('#status', (e) => e.textContent);
    return { done: status.startsWith(prefix), why: `status "${status}", wanted "${prefix}"` };
  });
}

async function WaitForCanvas(page, expected, what) {
  await WaitFor(what, async () => {
    const differing = Differing(await Canvas(page), expected.rgba);
    return { done: differing.count === 0, why: differing.why };
  });
}

async function WaitForNotice(page, text) {
  await WaitFor(`the line under the picture says "${text}"`, async () => {
    const notice = await page.$eval('#notice', (e) => e.textContent);
    return { done: notice === text, why: `it says "${notice}"` };
  });
}

async function PickFolder(page, folder, status = `${path.basename(folder)}: 9 save folders`) {
  const input = await page.waitForSelector('input[type=file][webkitdirectory]');
  await input.uploadFile(folder);
  await WaitForStatus(page, status);
}

// A page in a context of its own: every console error and uncaught
// exception kept, the timers it has pending and the folders it observes
// counted, every file it writes logged by folder and name, every download
// it offers by name, and the file
// dated kUnreadableTime unreadable, as the browser has it when a file
// changed or went since it was chosen. Without observer, the page is in a
// browser without FileSystemObserver.
async function NewPage(context, { observer = true } = {}) {
  const page = await context.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.evaluateOnNewDocument((unreadableMs, withObserver) => {
    const pending = new Set();
    window.pendingTimers = () => pending.size;
    const [setInterval_, clearInterval_, setTimeout_, clearTimeout_] = [setInterval, clearInterval, setTimeout, clearTimeout];
    window.setInterval = (...args) => {
      const id = setInterval_(...args);
      pending.add(id);
      return id;
    };
    window.clearInterval = (id) => pending.delete(id) && clearInterval_(id);
    window.setTimeout = (call, ...args) => {
      const id = setTimeout_(() => pending.delete(id) && call(), ...args);
      pending.add(id);
      return id;
    };
    window.clearTimeout = (id) => pending.delete(id) && clearTimeout_(id);
    const observing = new Set();
    window.observedFolders = () => observing.size;
    if (!withObserver) delete window.FileSystemObserver;
    else
      window.FileSystemObserver = class extends FileSystemObserver {
        async observe(...args) {
          await super.observe(...args);
          observing.add(this);
        }
        disconnect() {
          observing.delete(this);
          super.disconnect();
        }
      };
    // The test's own writes are through handles it puts in testHandles.
    window.pageWrites = [];
    window.testHandles = new WeakSet();
    const folderOf = new WeakMap();
    const getFileHandle = FileSystemDirectoryHandle.prototype.getFileHandle;
    FileSystemDirectoryHandle.prototype.getFileHandle = async function (...args) {
      const handle = await getFileHandle.apply(this, args);
      folderOf.set(handle, this.name);
      return handle;
    };
    // Downloads offered, as the browser may hold back all but the first.
    window.pageDownloads = [];
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
      if (this.download) pageDownloads.push(this.download);
      return click.call(this);
    };
    const createWritable = FileSystemFileHandle.prototype.createWritable;
    FileSystemFileHandle.prototype.createWritable = function (...args) {
      if (!testHandles.has(this)) pageWrites.push({ folder: folderOf.get(this), name: this.name });
      return createWritable.apply(this, args);
    };
    const read = Blob.prototype.arrayBuffer;
    File.prototype.arrayBuffer = function () {
      if (this.lastModified === unreadableMs) return Promise.reject(new DOMException('The file could not be read.', 'NotReadableError'));
      return read.call(this);
    };
  }, kUnreadableTime.getTime(), observer);
  const check = () => {
    if (errors.length) throw new Error(`the console says: ${errors.join(' | ')}`);
  };
  return { page, check };
}

// The program sizes the canvas once it runs.
async function WaitForProgram(page) {
  await page.waitForFunction(() => document.querySelector('canvas').style.width !== '', { timeout: kTimeoutMs });
}

// A new page of the context at url, in UTC, once the program runs.
async function OpenPage(context, url, { observer = true, width = 1400, height = 900 } = {}) {
  const opened = await NewPage(context, { observer });
  await opened.page.setViewport({ width, height });
  await opened.page.emulateTimezone('UTC');
  await opened.page.goto(url);
  await WaitForProgram(opened.page);
  return opened;
}

// Where the browser keeps a folder open, the page checks it by itself. The
// test hands it folders of the browser's own private file system in place
// of the user's pick, with the game's files: their times are the browser's,
// and the replay's copy takes them over.
async function WriteKept(page, name, files) {
  return page.evaluate(async (name, files) => {
    const times = {};
    for (const { path, bytes } of files) {
      let folder = await (await navigator.storage.getDirectory()).getDirectoryHandle(name, { create: true });
      const parts = path.split('/');
      for (const part of parts.slice(0, -1)) folder = await folder.getDirectoryHandle(part, { create: true });
      const handle = await folder.getFileHandle(parts[parts.length - 1], { create: true });
      testHandles.add(handle);
      const writable = await handle.createWritable();
      await writable.write(new Uint8Array(bytes));
      await writable.close();
      times[path] = (await handle.getFile()).lastModified;
    }
    return times;
  }, name, files);
}

function FilesOf(game) {
  return execFileSync('find', ['.', '-type', 'f'], { cwd: game, encoding: 'utf8' }).split('\n').filter(Boolean)
    .map((file) => ({ path: file.slice(2), bytes: Array.from(fs.readFileSync(path.join(game, file))) }));
}

// A kept folder of that name with the game's files, and its copy on disk
// for the replay with the browser's times; with what takes the times of
// later writes over to the copy.
async function KeptFolder(page, game, scratch, name) {
  const folder = path.join(fs.mkdtempSync(path.join(scratch, 'kept-')), name);
  execFileSync('cp', ['-a', game, folder]);
  const takeTimes = (times) => {
    for (const [file, ms] of Object.entries(times)) fs.utimesSync(path.join(folder, file), ms / 1000, ms / 1000);
  };
  takeTimes(await WriteKept(page, name, FilesOf(game)));
  return { folder, takeTimes };
}

// The picker hands over the kept folders of these names, one per pick.
async function PickerGives(page, names) {
  await page.evaluate((names) => {
    window.showDirectoryPicker = async () => (await navigator.storage.getDirectory()).getDirectoryHandle(names.shift());
  }, names);
}

// The bytes of a file in a kept folder, null where there is none.
async function ReadKept(page, name, file) {
  const bytes = await page.evaluate(async (name, file) => {
    let folder = await (await navigator.storage.getDirectory()).getDirectoryHandle(name);
    const parts = file.split('/');
    try {
      for (const part of parts.slice(0, -1)) folder = await folder.getDirectoryHandle(part);
      return Array.from(new Uint8Array(await (await (await folder.getFileHandle(parts[parts.length - 1])).getFile()).arrayBuffer()));
    } catch (error) {
      return null;
    }
  }, name, file);
  return bytes && Buffer.from(bytes);
}

// What watches the kept folder: the browser's observer where it has one,
// else a timer; with no folder, nothing.
async function WaitForWatching(page, observer, folders = 1) {
  const wanted = folders ? (observer ? 'observer 1, timers 0' : 'observer 0, timers 1') : 'observer 0, timers 0';
  await WaitFor(`the folder is watched by ${wanted}`, async () => {
    const { observers, timers } = await page.evaluate(() => ({ observers: observedFolders(), timers: pendingTimers() }));
    const watching = `observer ${observers}, timers ${timers}`;
    return { done: watching === wanted, why: watching };
  });
}

// A kept folder: a save shows by itself, a save into another slot too; D
// writes the report into the folder and says so; the next visit opens the
// folder again by itself, and a damaged store of it is done without. With
// the browser's observer or by time.
async function RunKeptFolderCase(browser, url, game, scratch, observer) {
  const context = await browser.createBrowserContext();
  try {
    let { page, check } = await OpenPage(context, url, { observer });
    const { folder, takeTimes } = await KeptFolder(page, game, scratch, 'game');
    // The store the page keeps the folder in, damaged: the page does without.
    await page.evaluate(() => new Promise((resolve) => {
      indexedDB.deleteDatabase('talmerk').onsuccess = () => {
        const opening = indexedDB.open('talmerk', 1);
        opening.onupgradeneeded = () => opening.result.createObjectStore('something else');
        opening.onsuccess = () => resolve(opening.result.close());
      };
    }));
    await page.reload();
    await WaitForProgram(page);
    await WaitForStatus(page, 'No game folder chosen yet.');
    await WaitForWatching(page, observer, 0);
    await PickerGives(page, ['game']);
    await page.click('#choose');
    await WaitForStatus(page, 'game: 9 save folders, updated while the page is open.');
    await WaitForWatching(page, observer);
    for (const step of ['Digit3', 'ArrowRight']) await Step(page, step);

    // The game saves slot 3 again (half its units, a new time), then slot 7.
    const save = async (slot, keep) => {
      const file = path.join(folder, `GAME_${slot}`, 'TALMERK.DAT');
      const saved = fs.readFileSync(file);
      const bytes = Array.from(saved.subarray(0, Math.floor(saved.length / 14 / keep) * 14));
      fs.writeFileSync(file, Buffer.from(bytes));
      takeTimes(await WriteKept(page, 'game', [{ path: `GAME_${slot}/TALMERK.DAT`, bytes }]));
    };
    await save(3, 2);
    await WaitForCanvas(page, Expected(folder, scratch, '3 RIGHT CHANGED:3'), 'the save shows without a key');
    await save(7, 3);
    await WaitForCanvas(page, Expected(folder, scratch, '3 RIGHT CHANGED:3 CHANGED:7'), 'a save into another slot shows');

    await Step(page, 'KeyD');
    const report = Expected(folder, scratch, '3 RIGHT CHANGED:3 CHANGED:7 d');
    await WaitFor('the report is written into the folder', async () => {
      const written = await ReadKept(page, 'game', 'TALMERK!.TXT');
      return {
        done: written !== null && written.equals(report.report),
        why: written === null ? 'no TALMERK!.TXT' : `TALMERK!.TXT of ${written.length} bytes, the replay's ${report.report.length}`,
      };
    });
    await WaitForNotice(page, 'D: the report was written into game as TALMERK!.TXT.');
    await WaitForCanvas(page, report, 'after D');
    check();

    // The next visit: the folder comes back by itself, as it is now.
    await page.close();
    ({ page, check } = await OpenPage(context, url, { observer }));
    await WaitForStatus(page, 'game: 9 save folders, updated while the page is open.');
    await WaitForCanvas(page, Expected(folder, scratch, ''), 'the folder of the last visit shows');
    check();
  } finally {
    await context.close();
  }
}

// Two folders chosen one right after the other, the first one slow to
// read: the second one is shown, label and picture.
async function RunTwoPicksCase(browser, url, game, scratch) {
  const context = await browser.createBrowserContext();
  try {
    const { page, check } = await OpenPage(context, url);
    await WriteKept(page, 'first', FilesOf(game).filter(({ path }) => path.startsWith('GAME_1/')));
    const second = (await KeptFolder(page, game, scratch, 'second')).folder;
    // The first folder is read only when the test lets it; the test learns
    // when its one file has been read.
    await page.evaluate(async () => {
      const root = await navigator.storage.getDirectory();
      const first = await root.getDirectoryHandle('first');
      const second = await root.getDirectoryHandle('second');
      let release;
      const released = new Promise((resolve) => (release = resolve));
      window.releaseFirst = release;
      const slow = {
        name: 'first',
        kind: 'directory',
        isSameEntry: (other) => first.isSameEntry(other),
        queryPermission: () => first.queryPermission({ mode: 'read' }),
        entries: async function* () {
          await released;
          for await (const [name, slotFolder] of first.entries()) {
            yield [name, {
              name, kind: 'directory',
              entries: async function* () {
                for await (const [fileName, fileHandle] of slotFolder.entries()) {
                  yield [fileName, {
                    name: fileName, kind: 'file',
                    getFile: async () => {
                      const file = await fileHandle.getFile();
                      const read = file.arrayBuffer.bind(file);
                      file.arrayBuffer = async () => {
                        const bytes = await read();
                        window.firstRead = true;
                        return bytes;
                      };
                      return file;
                    },
                  }];
                }
              },
            }];
          }
        },
      };
      const handles = [slow, second];
      window.showDirectoryPicker = async () => handles.shift();
    });
    await page.click('#choose');
    await page.click('#choose');
    await WaitForStatus(page, 'second: 9 save folders');
    await page.evaluate(() => releaseFirst());
    await page.waitForFunction(() => window.firstRead, { timeout: kTimeoutMs });
    // What the page does with the first folder's bytes happens before the
    // next task, which the look below is.
    const status = await page.$eval('#status', (e) => e.textContent);
    if (!status.startsWith('second: 9 save folders')) throw new Error(`status "${status}" after the first folder was read`);
    const differing = Differing(await Canvas(page), Expected(second, scratch, '').rgba);
    if (differing.count !== 0) throw new Error(`after the first folder was read: ${differing.why}`);
    check();
  } finally {
    await context.close();
  }
}

// A browser context of its own for run, closed whatever happens.
async function InContext(browser, run) {
  const context = await browser.createBrowserContext();
  try {
    await run(context);
  } finally {
    await context.close();
  }
}

// D pressed in one folder on a slot without a save, the report waiting for
// the next load; then another folder chosen, whose start closes the report
// empty: it goes into the folder of its D, as there, never over the other
// folder's own report. D there writes that folder's report.
async function RunReportFolderCase(browser, url, game, scratch) {
  await InContext(browser, async (context) => {
    const { page, check } = await OpenPage(context, url);
    await KeptFolder(page, game, scratch, 'first');
    const second = (await KeptFolder(page, game, scratch, 'second')).folder;
    const players = Buffer.from('the player\'s own report\r\n');
    await WriteKept(page, 'second', [{ path: 'TALMERK!.TXT', bytes: Array.from(players) }]);
    await PickerGives(page, ['first', 'second']);
    await page.click('#choose');
    await WaitForStatus(page, 'first: 9 save folders');
    for (const step of ['Digit0', 'KeyD']) await Step(page, step);
    await WaitForNotice(page, 'D: the report TALMERK!.TXT is being written, for the next slot loaded that has a save.');
    await page.click('#choose');
    await WaitForStatus(page, 'second: 9 save folders');
    await WaitForNotice(page, 'D: the report was written into first as TALMERK!.TXT.');
    const first = await ReadKept(page, 'first', 'TALMERK!.TXT');
    if (!first || first.length !== 0) throw new Error(`first's report: ${first ? first.length + ' bytes' : 'none'}, wanted an empty one`);
    const kept = await ReadKept(page, 'second', 'TALMERK!.TXT');
    if (!kept.equals(players)) throw new Error(`second's own report was overwritten with ${kept.length} bytes`);

    await Step(page, 'KeyD');
    await WaitForNotice(page, 'D: the report was written into second as TALMERK!.TXT.');
    if (!(await ReadKept(page, 'second', 'TALMERK!.TXT')).equals(Expected(second, scratch, 'd').report))
      throw new Error('D in the second folder did not write its report there');
    check();
  });
}

// A game folder on a disk whose clock counts in 2 seconds, as FAT's does:
// the test holds the page's clock and gives slot 3's file one stamp for
// both saves. The second save, of the same size, shows as the first does.
async function RunCoarseClockCase(browser, url, game, scratch) {
  await InContext(browser, async (context) => {
    const { page, check } = await OpenPage(context, url);
    const { folder, takeTimes } = await KeptFolder(page, game, scratch, 'fat');
    const held = await page.evaluate(async () => {
      const root = await navigator.storage.getDirectory();
      const fat = await root.getDirectoryHandle('fat');
      const now = Date.now();
      Date.now = () => now;
      // The stamp slot 3's file gets once saveStamp is set.
      const files = (folder) => async function* () {
        for await (const [name, entry] of folder.entries()) {
          if (entry.kind === 'directory') {
            yield [name, { name, kind: 'directory', entries: files(entry) }];
            continue;
          }
          yield [name, {
            name, kind: 'file',
            getFile: async () => {
              const file = await entry.getFile();
              return window.saveStamp && folder.name === 'GAME_3' ? new File([file], file.name, { lastModified: saveStamp }) : file;
            },
          }];
        }
      };
      const coarse = { name: 'fat', kind: 'directory', entries: files(fat), isSameEntry: async () => false, queryPermission: async () => 'granted' };
      window.showDirectoryPicker = async () => coarse;
      return now;
    });
    await page.click('#choose');
    await WaitForStatus(page, 'fat: 9 save folders, updated while the page is open.');
    await Step(page, 'Digit3');

    // Each save keeps the file's size: one half of its units, the other
    // half zeros, which hold no unit.
    const original = fs.readFileSync(path.join(folder, 'GAME_3', 'TALMERK.DAT'));
    const half = Math.floor(original.length / 14 / 2) * 14;
    const saves = [
      Buffer.concat([original.subarray(0, half), Buffer.alloc(original.length - half)]),
      Buffer.concat([Buffer.alloc(half), original.subarray(half)]),
    ];
    await page.evaluate((stamp) => (window.saveStamp = stamp), held - 500);
    for (const [i, bytes] of saves.entries()) {
      fs.writeFileSync(path.join(folder, 'GAME_3', 'TALMERK.DAT'), bytes);
      await WriteKept(page, 'fat', [{ path: 'GAME_3/TALMERK.DAT', bytes: Array.from(bytes) }]);
      takeTimes({ 'GAME_3/TALMERK.DAT': held - 500 });
      await WaitForCanvas(page, Expected(folder, scratch, '3 CHANGED:3'), `save ${i + 1} of the same size in one tick shows`);
    }
    check();
  });
}

// A laptop's 1366 by 768: with a folder shown, the heading folds to one
// line and the picture is shown twice its size, all of it in the window.
async function RunLaptopCase(browser, url) {
  await InContext(browser, async (context) => {
    const { page, check } = await OpenPage(context, url, { width: 1366, height: 768 });
    await page.click('#demo');
    await WaitForStatus(page, 'The demo game: 9 save folders.');
    const layout = await page.evaluate(() => {
      const box = document.querySelector('canvas').getBoundingClientRect();
      return { width: box.width, height: box.height, bottom: document.getElementById('notice').getBoundingClientRect().bottom };
    });
    if (layout.width !== 1280 || layout.height !== 700 || layout.bottom > 768)
      throw new Error(`the picture is ${layout.width}x${layout.height}, the page ends at ${layout.bottom}; wanted 1280x700 within 768`);
    check();
  });
}

// Random runs of folder picks, keys and saves, each run from its own seed
// (printed on failure; TALMERK_WEB_SEED=<seed> starts there): every report
// the page writes goes into the folder where its D was pressed, in the
// order pressed, one begun in a folder opened for reading only is
// downloaded, and the page writes nothing else, nowhere else.
const kRandomRuns = 6;
const kEventsPerRun = 30;
const kRandomKeys = ['Digit1', 'Digit3', 'Digit7', 'Digit0', 'KeyD', 'KeyD', 'KeyD', 'PageDown', 'ArrowRight', 'Escape'];

// A small seeded generator (mulberry32): a number in [0, 1).
function Random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 2 ** 32;
  };
}

// Every file of the browser's private file system, by path.
async function KeptFiles(page) {
  const files = await page.evaluate(async () => {
    const files = {};
    const walk = async (folder, at) => {
      for await (const [name, entry] of folder.entries()) {
        if (entry.kind === 'directory') await walk(entry, `${at}${name}/`);
        else files[at + name] = Array.from(new Uint8Array(await (await entry.getFile()).arrayBuffer()));
      }
    };
    await walk(await navigator.storage.getDirectory(), '');
    return files;
  });
  return new Map(Object.entries(files).map(([file, bytes]) => [file, Buffer.from(bytes)]));
}

async function RandomRun(browser, url, game, scratch, seed) {
  const random = Random(seed);
  const pick = (items) => items[Math.floor(random() * items.length)];
  const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
  await InContext(browser, async (context) => {
    const { page, check } = await OpenPage(context, url, { observer: random() < 0.5 });
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, browserContextId: context.id });
    // What the test wrote, by path; each folder holds a report of the
    // player's own.
    const wrote = new Map();
    const write = async (folder, files) => {
      await WriteKept(page, folder, files);
      for (const { path: file, bytes } of files) wrote.set(`${folder}/${file}`, Buffer.from(bytes));
    };
    const own = { path: 'TALMERK!.TXT', bytes: Array.from(Buffer.from('the player\'s own report\r\n')) };
    // a holds slots 1 to 5 and b slots 5 to 9: a D often waits for a
    // slot with a save.
    const slotsOf = { a: /^game_[1-5]\//i, b: /^game_[5-9]\//i };
    for (const folder of ['a', 'b']) await write(folder, [...FilesOf(game).filter(({ path }) => slotsOf[folder].test(path)), own]);
    await write('none', [{ path: 'notes/read me.txt', bytes: [65] }, own]);
    // c is picked through the folder input, for reading only.
    const readOnly = path.join(fs.mkdtempSync(path.join(scratch, 'read-only-')), 'c');
    execFileSync('cp', ['-a', game, readOnly]);
    const saveFolders = { a: true, b: true, c: true, none: false };

    // The model: the folder shown, whether the program has ended, the
    // folders of the reports begun, in order.
    let shown = null;
    let ended = false;
    const begun = [];
    const log = [];
    try {
    for (let i = 0; i < kEventsPerRun; ++i) {
      const roll = random();
      if (roll < 0.25) {
        const folder = pick(['a', 'b', 'c', 'none']);
        log.push(`pick ${folder}`);
        // The status of the folder shown before says nothing of this pick,
        // which may be of the same folder: only its own status counts.
        await page.$eval('#status', (status) => (status.textContent = ''));
        if (folder === 'c') {
          await PickFolder(page, readOnly, 'c: ');
        } else {
          await page.evaluate((name) => {
            window.showDirectoryPicker = async () => (await navigator.storage.getDirectory()).getDirectoryHandle(name);
          }, folder);
          await page.click('#choose');
          await WaitForStatus(page, `${folder}: `);
        }
        // The folder shown, chosen again, is only brought up to date.
        if (folder !== shown) ended = false;
        shown = folder;
      } else if (roll < 0.35) {
        const folder = pick(['a', 'b']);
        const slot = 1 + Math.floor(random() * 10);
        const source = fs.readFileSync(path.join(demoDir, `GAME_${1 + (slot % 9)}`, 'TALMERK.DAT'));
        const bytes = Array.from(source.subarray(0, Math.floor((random() * source.length) / 14) * 14));
        log.push(`save ${folder} GAME_${slot} ${bytes.length}`);
        await write(folder, [{ path: `GAME_${slot}/TALMERK.DAT`, bytes }]);
      } else if (roll < 0.4) {
        log.push('Start again');
        if (!ended) continue;
        await page.click('#again');
        ended = false;
      } else {
        const key = pick(kRandomKeys);
        log.push(key);
        await Step(page, key);
        if (ended) continue;
        if (key === 'KeyD' && saveFolders[shown]) begun.push(shown);
        if (key === 'Escape') ended = true;
      }
    }
    } catch (error) {
      throw new Error(`${error.message}; after ${log.join(' ')}`);
    }
    // ESC closes a report still waiting.
    if (!ended) await Step(page, 'Escape');
    const wanted = begun.filter((folder) => folder !== 'c').map((folder) => `${folder}/TALMERK!.TXT`).join(', ') || 'none';
    const writes = async () => (await page.evaluate(() => pageWrites)).map(({ folder, name }) => `${folder}/${name}`).join(', ') || 'none';
    const offered = begun.filter((folder) => folder === 'c').length;
    try {
      await WaitFor('the reports are written', async () => {
        const written = await writes();
        const downloaded = (await page.evaluate(() => pageDownloads)).filter((name) => name === 'TALMERK!.TXT').length;
        return {
          done: written === wanted && downloaded === offered,
          why: `the page wrote ${written}, wanted ${wanted}; it offered ${downloaded} downloads, wanted ${offered}`,
        };
      });
      if (fs.readdirSync(downloads).length > offered) throw new Error(`downloaded: ${fs.readdirSync(downloads).join(', ')}`);
      const kept = await KeptFiles(page);
      for (const [file, bytes] of wrote) {
        if (!kept.has(file)) throw new Error(`${file} went`);
        const report = file.endsWith('/TALMERK!.TXT') && begun.includes(file.split('/')[0]);
        if (!report && !kept.get(file).equals(bytes)) throw new Error(`${file} was changed`);
      }
      for (const file of kept.keys()) if (!wrote.has(file)) throw new Error(`${file} was written`);
      check();
    } catch (error) {
      throw new Error(`${error.message}; after ${log.join(' ')}`);
    }
  });
}

async function RunRandomEventsCase(browser, url, game, scratch) {
  const first = Number(process.env.TALMERK_WEB_SEED) || Math.floor(Math.random() * 2 ** 31);
  for (let run = 0; run < kRandomRuns; ++run) {
    try {
      await RandomRun(browser, url, game, scratch, first + run);
    } catch (error) {
      throw new Error(`seed ${first + run} (TALMERK_WEB_SEED=${first + run}): ${error.message}`);
    }
  }
}

async function RunCase(browser, url, demoGame, scratch, testCase) {
  const kind = testCase.folder || 'game';
  let game = demoGame;
  let seen = null;
  if (kind === 'dated') game = DatedFolder(scratch);
  if (kind === 'odd name') game = OddNameFolder(scratch);
  if (kind === 'slot folder') game = SlotFolderOnly(scratch);
  if (kind === 'demo button') game = DemoOfThePage(scratch);
  if (kind === 'unreadable') ({ game, seen } = UnreadableFolders(scratch));
  // The replay sees a slot folder picked itself in its game folder, and a
  // file the page cannot read as empty.
  const replayed = seen || (kind === 'slot folder' ? path.dirname(game) : game);
  const zone = testCase.zone || 'UTC';
  const saved = testCase.saveAndPickAgain ? SavedAgain(game, scratch, testCase.saveAndPickAgain) : null;
  // The folder picked again after a save: the page tells the viewer that
  // slot's file changed.
  const slot = saved ? testCase.saveAndPickAgain.slice(5) : '';
  const expected = saved ? Expected(saved, scratch, `${testCase.tokens} CHANGED:${slot}`) : Expected(replayed, scratch, testCase.tokens, zone);
  const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
  const context = await browser.createBrowserContext();
  try {
    const { page, check } = await NewPage(context);
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, browserContextId: context.id });
    const ratio = testCase.deviceScaleFactor || 1;
    await page.setViewport({ width: 1400, height: 900, deviceScaleFactor: ratio });
    await page.emulateTimezone(zone);
    await page.goto(testCase.fromFolder ? `file://${webDir}/index.html` : url);
    await WaitForProgram(page);

    // The page's one canvas holds the picture at its own size; CSS scales it
    // by the largest whole step that fits between the header and the line
    // below, in device pixels.
    const layout = await page.evaluate(() => {
      const canvases = document.querySelectorAll('canvas');
      const r = canvases[0].getBoundingClientRect();
      const free = (innerHeight - document.querySelector('header').offsetHeight - document.getElementById('notice').offsetHeight) * devicePixelRatio;
      return { count: canvases.length, width: canvases[0].width, height: canvases[0].height, cssWidth: r.width, cssHeight: r.height, free };
    });
    const scale = Math.floor(Math.min((1400 * ratio) / 640, layout.free / 350));
    if (layout.count !== 1 || layout.width !== 640 || layout.height !== 350 ||
        layout.cssWidth * ratio !== 640 * scale || layout.cssHeight * ratio !== 350 * scale)
      throw new Error(`canvas layout ${JSON.stringify(layout)}, wanted one 640x350 canvas shown ${scale} times`);

    const status = (kStatus[kind] || (() => `${path.basename(game)}: ${kind === 'dated' ? kSlotTimes.length : 9} save folders`))(path.basename(game));
    if (kind === 'demo button') {
      await page.click('#demo');
      await WaitForStatus(page, status);
    } else {
      await PickFolder(page, game, status);
    }
    if ((await page.evaluate(() => pendingTimers())) !== 0) throw new Error('a timer runs for a folder the page cannot check');
    const tokens = testCase.tokens.split(' ');
    for (const [i, step] of testCase.steps.entries()) {
      await Step(page, step);
      if (!testCase.eachStep || i === testCase.steps.length - 1) continue;
      await WaitForCanvas(page, Expected(replayed, scratch, tokens.slice(0, i + 1).join(' '), zone), `the canvas equals the replay after ${tokens[i]}`);
    }
    if (saved) await PickFolder(page, saved);

    await WaitForCanvas(page, expected, 'the canvas equals the replay');
    if (testCase.thenEscape) {
      // The program ends as on the PC: the picture goes, and the page says
      // so and offers to start again, in the same folder.
      await page.keyboard.press('Escape');
      await WaitFor('ESC ends the program', async () => {
        const status = await page.$eval('#status', (e) => e.textContent);
        const shown = (await Canvas(page)).filter((value, i) => i % 4 === 3 && value !== 0).length;
        const again = await page.$eval('#again', (e) => !e.hidden);
        return { done: status === 'TALMERK has ended (ESC).' && shown === 0 && again, why: `status "${status}", ${shown} pixels still shown, Start again ${again ? 'shown' : 'hidden'}` };
      });
      await page.click('#again');
      await WaitForCanvas(page, Expected(replayed, scratch, ''), 'Start again shows the folder from its start');
      await Step(page, 'Digit5');
      await WaitForCanvas(page, Expected(replayed, scratch, '5'), 'a key after Start again');
    }
    if (testCase.report) {
      const file = path.join(downloads, 'TALMERK!.TXT');
      await WaitFor('the report is downloaded', async () => ({
        done: fs.existsSync(file) && fs.readdirSync(downloads).length === 1,
        why: `downloads: ${fs.readdirSync(downloads).join(', ') || 'none'}`,
      }));
      if (!expected.report || !fs.readFileSync(file).equals(expected.report))
        throw new Error(`the downloaded report (${fs.statSync(file).size} bytes) differs from the replay's (${expected.report ? expected.report.length : 'none'})`);
      await WaitForNotice(page, testCase.report);
      await Step(page, 'ArrowDown');
      await WaitForNotice(page, '');
      await WaitForCanvas(page, Expected(replayed, scratch, `${testCase.tokens} DOWN`), 'the key after D');
    }
    check();
  } finally {
    await context.close();
  }
}

async function Main() {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'talmerk-web-'));
  const game = GameFolder(scratch);
  const server = await Serve(webDir);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await LaunchChromium(scratch, { TZ: 'UTC' });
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
    const kept = 'a kept folder: a save shows by itself, one into another slot too; D writes the report into the folder; the next visit opens it again; a damaged store is done without';
    const more = [
      [`${kept}; watched by the browser's observer`, (...args) => RunKeptFolderCase(...args, true)],
      [`${kept}; in a browser without the observer, checked every 1.5 s`, (...args) => RunKeptFolderCase(...args, false)],
      ['two folders chosen quickly: the last one chosen is shown', RunTwoPicksCase],
      ['D in one folder, then another folder chosen: the report goes into the first, the second\'s own report stays', RunReportFolderCase],
      ['a disk with a 2-second clock: a save of the same size within one tick still shows', RunCoarseClockCase],
      ['a 1366x768 laptop: with a folder shown the heading folds and the picture is shown twice its size', RunLaptopCase],
      [`${kRandomRuns} random runs of picks, keys and saves: each report lands in the folder of its D, nothing else is written`, RunRandomEventsCase],
    ];
    for (const [name, run] of more) {
      try {
        await run(browser, url, game, scratch);
        ++passed;
        console.log(`ok: ${name}`);
      } catch (error) {
        ++failed;
        console.log(`FAILED: ${name}: ${error.message}`);
      }
    }
  } finally {
    await EndChromium(browser);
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
