// The page around the viewer: it reads the chosen game folder's slot files
// and holds them for the program (platform/web/web_files.cpp), keeps them up
// to date, remembers the folder for the next visit and hands the report back
// to the user. Nothing leaves the browser. The program's runtime follows
// this script in talmerk.js, as the function StartTalmerk.
(() => {
  'use strict';

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const header = document.querySelector('header');
  const statusLine = $('status');
  const noticeLine = $('notice');
  const folderInput = $('folder');
  const reopenButton = $('reopen');
  const againButton = $('again');

  const kSlotFolder = /^game_(10|[1-9])$/i;
  const kSlotFile = /^talmerk\.dat$/i;
  const kReport = 'TALMERK!.TXT';
  const kReportFile = /^talmerk!\.txt$/i;
  const kCheckEverySeconds = 1.5;
  // The coarsest clock a game folder's disk may keep: FAT's 2 seconds.
  const kCoarsestTickMs = 2000;
  // A save holds at most a few thousand units; a file far larger is none,
  // and the browser would not hold one of 2 GiB or more at all.
  const kLargestSlotFile = 64 << 20;

  // The viewer's calls once it runs; whether it has ended (ESC).
  let viewer = null;
  let ended = false;
  // The folder shown: its name, its handle where the browser keeps one,
  // whether it is a slot folder itself, and of each slot file read, by the
  // program's key, its stamp and what went wrong reading it.
  let shown = null;
  // Folders chosen so far: only the last one chosen is shown.
  let picks = 0;
  // Keys pressed so far: what D did is said until the next one.
  let keys = 0;
  // Slot files to tell the viewer of once it runs.
  let toFollow = [];
  // The folder shown when the report being written was begun.
  let reportFolder = null;

  // What the program reads, writes and calls (platform/web/).
  const program = {
    canvas,
    // By the program's key, such as "GAME_3\TALMERK.DAT": the file's time in
    // seconds (NaN where the browser gave none) and its bytes (null where
    // they could not be read).
    files: new Map(),
    open: [],
    // The program's key of each file it watches, with its tag.
    watches: new Map(),
    started: (calls) => {
      viewer = calls;
      // Once the viewer has started and put its first picture on the
      // canvas, which it does right after this; the browser shows the
      // picture only after both.
      Promise.resolve().then(() => {
        addEventListener('resize', FitPicture);
        FitOnNewResolution();
        Follow(toFollow);
      });
    },
    ended: () => {
      if (ended) return;
      ended = true;
      Say('TALMERK has ended (ESC).');
      againButton.hidden = false;
      KeepChecking();
    },
    // What came of the key D, as the program's ReportStart says.
    reportStart: (start) => {
      if (start === 0 /* begun */) reportFolder = shown;
      Notice([
        `D: the report ${kReport} is being written, for the next slot loaded that has a save.`,
        `D: the report ${kReport} could not be begun.`,
        'D: no report, as this folder holds no save folders GAME_1 to GAME_10.',
      ][start]);
    },
    // A save the viewer followed into another slot, as the window's title
    // says it: which slot was saved and when.
    saveFollowed: (text) => Notice(text),
    // A report goes where its D was pressed, even when the page has shown
    // another folder since (whose start closes it).
    written: (key, bytes) => {
      const asOf = keys;
      const folder = reportFolder;
      if (key === kReport) reports = reports.then(() => DeliverReport(bytes, folder, asOf));
    },
  };

  // The picture at the program's whole scale for the room between the
  // header and the line below, in device pixels, so that every screen pixel
  // is the same number of real pixels.
  function FitPicture() {
    const ratio = devicePixelRatio || 1;
    const width = Math.floor(innerWidth * ratio);
    const height = Math.floor((innerHeight - header.offsetHeight - noticeLine.offsetHeight) * ratio);
    const scale = viewer.fittingScale(width, height);
    canvas.style.width = (canvas.width * scale) / ratio + 'px';
    canvas.style.height = (canvas.height * scale) / ratio + 'px';
  }

  // A change of devicePixelRatio (another screen, zoom) fits it again.
  function FitOnNewResolution() {
    FitPicture();
    matchMedia(`(resolution: ${devicePixelRatio || 1}dppx)`).addEventListener('change', FitOnNewResolution, { once: true });
  }

  function Say(text) {
    statusLine.textContent = statusLine.title = text;
    if (viewer) FitPicture();
  }

  function Notice(text, asOf = keys) {
    if (asOf === keys) noticeLine.textContent = text;
  }
  addEventListener('keydown', () => Notice('', ++keys), true);

  function Stamp(file) {
    return file.lastModified + ':' + file.size;
  }

  // Of names equal but for case, the one the program's file services take:
  // the exact spelling, else the first by bytes.
  function Better(name, than, exact) {
    return than === undefined || (than !== exact && (name === exact || name < than));
  }

  // The chosen folder's slot files as [{key, file}], file null where the
  // browser would not give it: from GAME_<n>/TALMERK.DAT, any letter case;
  // in a slot folder chosen itself, its TALMERK.DAT.
  function SlotFiles(names) {
    const best = new Map();
    for (const [folder, name, file] of names) {
      if (!kSlotFolder.test(folder) || !kSlotFile.test(name)) continue;
      const key = folder.toUpperCase();
      const other = best.get(key);
      if (!other || (other.folder !== folder && Better(folder, other.folder, key))) best.set(key, { folder, name, file });
      else if (other.folder === folder && Better(name, other.name, 'TALMERK.DAT')) Object.assign(other, { name, file });
    }
    return [...best].map(([key, { file }]) => ({ key: key + '\\TALMERK.DAT', file }));
  }

  async function SlotFilesOfHandle(handle) {
    const names = [];
    const look = async (folder, folderName) => {
      for await (const [name, entry] of folder.entries())
        if (entry.kind === 'file' && kSlotFile.test(name)) names.push([folderName, name, await entry.getFile().catch(() => null)]);
    };
    if (kSlotFolder.test(handle.name)) await look(handle, handle.name);
    else for await (const [name, entry] of handle.entries()) if (entry.kind === 'directory' && kSlotFolder.test(name)) await look(entry, name);
    return SlotFiles(names);
  }

  // The browser gives the chosen folder's own name as the first part of
  // every path, with any backslash in it as a slash: the folder is what all
  // files lie in, less a slot folder that holds them all.
  function FolderOfInput(files) {
    const paths = files.map((file) => file.webkitRelativePath.split('/'));
    let common = paths[0].length - 1;
    for (const parts of paths) {
      let i = 0;
      while (i < common && i < parts.length - 1 && parts[i] === paths[0][i]) ++i;
      common = i;
    }
    const inSlotFolder = kSlotFolder.test(paths[0][common - 1]);
    const root = paths[0].slice(0, inSlotFolder ? common - 1 : common);
    const names = [];
    paths.forEach((parts, i) => {
      if (parts.length === root.length + 2) names.push([parts[root.length], parts[root.length + 1], files[i]]);
    });
    return { name: root.length ? root.join('\\') : paths[0][0], slotFolder: !root.length, found: SlotFiles(names) };
  }

  function Size(bytes) {
    return bytes >= 1 << 30 ? (bytes / (1 << 30)).toFixed(1) + ' GiB' : Math.round(bytes / (1 << 20)) + ' MiB';
  }

  // A slot file's time and bytes; too large or unreadable, its time only.
  async function ReadSlotFile(file) {
    if (!file) return { seconds: NaN, bytes: null, problem: 'cannot be read' };
    const seconds = Math.floor(file.lastModified / 1000);
    if (file.size > kLargestSlotFile) return { seconds, bytes: null, problem: `is too large for a save (${Size(file.size)})` };
    try {
      return { seconds, bytes: new Uint8Array(await file.arrayBuffer()) };
    } catch (error) {
      return { seconds, bytes: null, problem: `cannot be read (${error.message || error.name})` };
    }
  }

  function SameBytes(a, b) {
    return a === b || (!!a && !!b && a.length === b.length && a.every((byte, i) => byte === b[i]));
  }

  // The slot files found that changed since they were read, read now. On a
  // coarse clock a save of the same size within one tick keeps the stamp:
  // a file whose stamp was that recent when last looked at is read again,
  // and its bytes tell (Apply).
  function ReadChanged(folder, found, lookedAt) {
    return Promise.all(found.map(async ({ key, file }) => {
      const known = folder.stamps.get(key);
      if (file && known && known.stamp === Stamp(file) && known.settled) return null;
      const read = await ReadSlotFile(file);
      read.settled = !file || lookedAt - file.lastModified >= kCoarsestTickMs;
      return read;
    }));
  }

  // Brings the program's files in line with what was found and read; the
  // keys of the slot files that changed, came or went, the last written
  // last.
  function Apply(folder, found, read) {
    const changed = [];
    found.forEach(({ key, file }, i) => {
      if (!read[i]) return;
      const known = folder.stamps.get(key);
      const stamp = file ? Stamp(file) : '';
      folder.stamps.set(key, { stamp, settled: read[i].settled, bytes: read[i].bytes });
      if (known && known.stamp === stamp && SameBytes(known.bytes, read[i].bytes)) return;
      program.files.set(key, read[i]);
      if (read[i].problem) folder.problems.set(key, read[i].problem);
      else folder.problems.delete(key);
      changed.push({ key, seconds: read[i].seconds || 0 });
    });
    const seen = new Set(found.map(({ key }) => key));
    for (const key of [...folder.stamps.keys()]) {
      if (seen.has(key)) continue;
      program.files.delete(key);
      folder.stamps.delete(key);
      folder.problems.delete(key);
      changed.push({ key, seconds: -Infinity });
    }
    // Oldest first; a file that went was not written.
    return changed.sort((a, b) => a.seconds - b.seconds).map(({ key, seconds }) => ({ key, written: seconds !== -Infinity }));
  }

  // The slot files that changed, as one change: the viewer follows the last
  // one written.
  function Follow(changed) {
    if (!viewer) {
      toFollow = changed;
      return;
    }
    let tags = 0;
    let written = 0;  // no slot's tag
    for (const { key, written: saved } of changed) {
      if (!program.watches.has(key)) continue;
      tags |= 1 << program.watches.get(key);
      if (saved) written = program.watches.get(key);
    }
    if (tags && !ended) viewer.filesChanged(tags, written);
  }

  function SayFolder() {
    const slots = shown.stamps.size;
    let text = shown.slotFolder
      ? `${shown.name} is a save folder: its slot is shown alone. Choose the folder above it to see every slot`
      : `${shown.name}: ${slots ? slots + ' save folders' : 'no GAME_1 to GAME_10 save folders here'}`;
    text += shown.handle ? ', updated while the page is open.' : '.';
    // In slot order, whatever order the folder lists its entries in.
    const problems = [...shown.problems].sort(([a], [b]) => a.localeCompare(b, 'en', { numeric: true }));
    for (const [key, problem] of problems) text += ` ${key} ${problem}: its slot is shown empty.`;
    Say(text);
  }

  function StartAgain() {
    againButton.hidden = true;
    ended = false;
    if (viewer) viewer.startAgain();
    KeepChecking();
  }

  // A folder chosen: the same one again is brought up to date in place,
  // another one is shown from its start.
  async function ShowFolder(name, handle, slotFolder, find, demo = false) {
    const pick = ++picks;
    reopenButton.hidden = true;
    try {
      const same = !!shown && shown.name === name && !shown.handle === !handle && (!handle || (await handle.isSameEntry(shown.handle)));
      const lookedAt = Date.now();
      const found = await find();
      const folder = same ? shown : { name, handle, slotFolder, demo, stamps: new Map(), problems: new Map() };
      const read = await ReadChanged(folder, found, lookedAt);
      if (pick !== picks) return;
      if (!same) {
        shown = folder;
        program.files = new Map();
        // The heading has said what it had to: it folds to one line, and
        // the picture takes the room.
        header.classList.add('folded');
      }
      const changed = Apply(folder, found, read);
      SayFolder();
      if (same) {
        Follow(changed);
        return;
      }
      StartAgain();
      // The slot of a slot folder comes as if just saved.
      if (slotFolder) Follow(changed);
    } catch (error) {
      if (pick === picks) Say(`${name} cannot be read (${error.message}).`);
    }
  }

  // With a folder handle the slot files are read again whenever the folder
  // may have changed while the page is seen, and a new save shows at once.
  // A change told during a look is looked at once that look is done.
  let checking = false;
  let checkAgain = false;
  async function CheckFolder() {
    const folder = shown;
    if (ended || !folder || !folder.handle || document.visibilityState !== 'visible') return;
    if (checking) {
      checkAgain = true;
      return;
    }
    checking = true;
    checkAgain = false;
    try {
      const lookedAt = Date.now();
      const found = await SlotFilesOfHandle(folder.handle);
      const read = await ReadChanged(folder, found, lookedAt);
      // A folder chosen meanwhile is shown from its start.
      if (folder !== shown) return;
      const changed = Apply(folder, found, read);
      if (changed.length) SayFolder();
      Follow(changed);
    } catch (error) {
      if (folder === shown) Say(`${folder.name} cannot be read any more (${error.message}).`);
    } finally {
      checking = false;
    }
    if (checkAgain) CheckFolder();
  }

  // The folder to check is watched by the browser's observer of file
  // changes, which costs nothing while the folder rests; where there is
  // none, or it cannot watch this folder, by a look every few seconds.
  // Nothing watches without a folder to check.
  let watched = null;
  let stopWatching = () => {};
  function KeepChecking() {
    const wanted = !ended && shown && shown.handle && document.visibilityState === 'visible' ? shown : null;
    if (wanted === watched) return;
    stopWatching();
    watched = wanted;
    stopWatching = wanted ? Watch(wanted) : () => {};
  }

  function Watch(folder) {
    let timer = 0;
    const byTime = () => (timer = timer || setInterval(CheckFolder, kCheckEverySeconds * 1000));
    if (!window.FileSystemObserver) {
      byTime();
      return () => clearInterval(timer);
    }
    let stopped = false;
    const observer = new FileSystemObserver((records) => {
      // The browser stopped watching: looks by time from now.
      if (records.some((record) => record.type === 'errored') && !stopped) {
        observer.disconnect();
        byTime();
      }
      CheckFolder();
    });
    // What changed before the observer began is looked for once.
    observer.observe(folder.handle, { recursive: true }).then(CheckFolder, () => stopped || byTime());
    return () => {
      stopped = true;
      observer.disconnect();
      clearInterval(timer);
    };
  }
  document.addEventListener('visibilitychange', () => {
    KeepChecking();
    CheckFolder();
  });

  function ShowHandle(handle) {
    return ShowFolder(handle.name, handle, kSlotFolder.test(handle.name), () => SlotFilesOfHandle(handle));
  }

  // The folder handle kept for the next visit, in the page's own database:
  // what cannot be read there is done without, and a store that cannot be
  // written is made anew.
  function Stored(handle) {
    return new Promise((resolve) => {
      const opening = indexedDB.open('talmerk', 1);
      opening.onupgradeneeded = () => opening.result.createObjectStore('folder');
      opening.onerror = () => resolve();
      opening.onsuccess = () => {
        const database = opening.result;
        try {
          const store = database.transaction('folder', handle ? 'readwrite' : 'readonly').objectStore('folder');
          const request = handle ? store.put(handle, 'game') : store.get('game');
          request.onsuccess = () => resolve(request.result);
          request.onerror = () => resolve();
        } catch (error) {
          resolve();
        }
        database.close();
      };
    });
  }

  async function Remember(handle) {
    if ((await Stored(handle)) !== undefined) return;
    await new Promise((resolve) => {
      const deleting = indexedDB.deleteDatabase('talmerk');
      deleting.onsuccess = deleting.onerror = deleting.onblocked = resolve;
    });
    await Stored(handle);
  }

  // The folder of the last visit, where the browser lets the page read it
  // again; where it asks first, a button asks it.
  async function Recall() {
    try {
      const handle = await Stored();
      if (!handle || handle.kind !== 'directory' || !handle.queryPermission || picks) return;
      if ((await handle.queryPermission({ mode: 'read' })) === 'granted') {
        if (!picks) ShowHandle(handle);
        return;
      }
      reopenButton.textContent = `Open ${handle.name} again`;
      reopenButton.hidden = false;
      reopenButton.onclick = async () => {
        if ((await handle.requestPermission({ mode: 'read' })) === 'granted') ShowHandle(handle);
      };
    } catch (error) {
      // A damaged store: the page starts without a folder.
    }
  }

  $('choose').addEventListener('click', async () => {
    if (!window.showDirectoryPicker) {
      folderInput.click();
      return;
    }
    let handle;
    try {
      handle = await showDirectoryPicker({ id: 'talmerk-game' });
    } catch (error) {
      return; // the user closed the picker
    }
    Remember(handle);
    ShowHandle(handle);
  });

  folderInput.addEventListener('change', () => {
    const files = [...folderInput.files];
    folderInput.value = '';
    if (files.length === 0) {
      Say('That folder is empty.');
      return;
    }
    const { name, slotFolder, found } = FolderOfInput(files);
    ShowFolder(name, null, slotFolder, async () => found);
  });

  // The demo game folder comes with the page, asked for only when wanted.
  function ShowDemo() {
    const files = Object.entries(window.talmerkDemo).map(([key, [seconds, base64]]) => ({
      key,
      file: new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], 'TALMERK.DAT', { lastModified: seconds * 1000 }),
    }));
    ShowFolder('The demo game', null, false, async () => files, true);
  }
  $('demo').addEventListener('click', () => {
    if (window.talmerkDemo) ShowDemo();
    else Load('talmerk-demo.js', ShowDemo);
  });

  againButton.addEventListener('click', () => {
    StartAgain();
    if (shown) SayFolder();
    CheckFolder();
  });

  // The report, once the viewer closes it: into the folder where the browser
  // lets the page write there, else as a download.
  let reports = Promise.resolve();
  async function DeliverReport(bytes, folder, asOf) {
    let why = 'this folder was opened for reading only';
    if (folder && folder.handle) {
      try {
        if ((await folder.handle.queryPermission({ mode: 'readwrite' })) !== 'granted' &&
            (await folder.handle.requestPermission({ mode: 'readwrite' })) !== 'granted')
          throw new Error('no permission to write there');
        let name = kReport;
        for await (const [entryName, entry] of folder.handle.entries())
          if (entry.kind === 'file' && kReportFile.test(entryName)) name = entryName;
        const writable = await (await folder.handle.getFileHandle(name, { create: true })).createWritable();
        await writable.write(bytes);
        await writable.close();
        Notice(`D: the report was written into ${folder.name} as ${name}.`, asOf);
        return;
      } catch (error) {
        why = `it could not be written into ${folder.name}: ${error.message}`;
      }
    } else if (!folder) {
      why = 'no game folder is chosen';
    } else if (folder.demo) {
      why = 'the demo game lies in no folder of yours';
    }
    TalmerkOfferDownload(bytes, kReport);
    Notice(`D: the report ${kReport} is offered as a download (${why}).`, asOf);
  }

  function Load(source, then) {
    const script = document.createElement('script');
    script.src = source;
    script.onload = then;
    document.head.append(script);
  }

  // The wasm, asked for by the page (index.html) or brought by a script.
  function Run(wasm) {
    program.wasm = wasm;
    StartTalmerk(program);
  }
  // Served beside the game by talmerk --serve, the page is the server's
  // (talmerk-serve.js).
  TalmerkServe(() => {
    if (window.talmerkWasmFetched) talmerkWasmFetched.then(Run, (error) => Say(`TALMERK could not be loaded (${error.message}).`));
    else Load('talmerk-wasm.js', () => Run(window.talmerkWasm));
    Recall();
  });
})();
