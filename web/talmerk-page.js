// The page around the viewer: it copies the chosen game folder's slot files
// into the program's file system, keeps them up to date and hands the report
// back to the user. Nothing leaves the browser.
// Everything but Module stays inside, clear of the program's own globals.
var Module = (() => {
  'use strict';

  const canvas = document.getElementById('screen');
  const header = document.querySelector('header');
  const statusLine = document.getElementById('status');
  const folderInput = document.getElementById('folder');

  const kSlotFolder = /^game_(10|[1-9])$/i;
  const kSlotFile = /^talmerk\.dat$/i;
  const kReportFile = /^talmerk!\.txt$/i;
  const kCheckEverySeconds = 1.5;

  // The folder shown: its name, its handle where the browser gives one, the
  // program's copy of it, and the slot files copied, by path in the copy.
  let folder = null;
  let folderCount = 0;
  // After ESC the program is gone; the page only says so.
  let ended = false;
  // The times of the slot files copied, in milliseconds, by their inode in
  // the copy: the program's file status holds only 32 bits of seconds, so
  // its file stamps ask here.
  const copiedTimes = new Map();

  // The picture at the program's whole scale for the room below the header,
  // in device pixels, so that every screen pixel is the same number of real
  // pixels.
  function FitPicture() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.floor(window.innerWidth * ratio);
    const height = Math.floor((window.innerHeight - header.offsetHeight) * ratio);
    const scale = Module._TalmerkFittingScale(width, height);
    canvas.style.width = (canvas.width * scale) / ratio + 'px';
    canvas.style.height = (canvas.height * scale) / ratio + 'px';
    // A change of devicePixelRatio (another screen, zoom) fits it again.
    matchMedia(`(resolution: ${ratio}dppx)`).addEventListener('change', FitPicture, { once: true });
  }

  function Say(text) {
    statusLine.textContent = text;
  }

  // The viewer's name of a slot file, as it asked to watch it, for a path of
  // the copy such as "game_3/TalMerk.dat".
  function WatchTag(path) {
    const dosName = '.\\' + path.split('/').join('\\').toUpperCase();
    for (const [name, tag] of Module.talmerkWatches || []) if (name.toUpperCase() === dosName) return tag;
    return -1;
  }

  function TagBit(path) {
    const tag = WatchTag(path);
    return tag >= 0 ? 1 << tag : 0;
  }

  // Every GAME_<n>/TALMERK.DAT, any letter case, as {path, file}.
  async function SlotFilesOfHandle(handle) {
    const found = [];
    for await (const [name, entry] of handle.entries()) {
      if (entry.kind !== 'directory' || !kSlotFolder.test(name)) continue;
      for await (const [fileName, fileEntry] of entry.entries())
        if (fileEntry.kind === 'file' && kSlotFile.test(fileName))
          found.push({ path: name + '/' + fileName, file: await fileEntry.getFile() });
    }
    return found;
  }

  function SlotFilesOfInput(files) {
    const found = [];
    for (const file of files) {
      const parts = file.webkitRelativePath.split('/');
      if (parts.length === 3 && kSlotFolder.test(parts[1]) && kSlotFile.test(parts[2]))
        found.push({ path: parts[1] + '/' + parts[2], file });
    }
    return found;
  }

  function Stamp(file) {
    return file.lastModified + ':' + file.size;
  }

  // Brings the copy of shown in line with found and returns the watch tags
  // of the slot files that changed, came or went. Only changed files are read.
  async function CopySlotFiles(shown, found) {
    const changed = found.filter(({ path, file }) => shown.stamps.get(path) !== Stamp(file));
    const contents = await Promise.all(changed.map(({ file }) => file.arrayBuffer()));
    let tags = 0;
    changed.forEach(({ path, file }, i) => {
      const target = shown.directory + '/' + path;
      const slotFolder = target.slice(0, target.lastIndexOf('/'));
      if (!FS.analyzePath(slotFolder).exists) FS.mkdir(slotFolder);
      FS.writeFile(target, new Uint8Array(contents[i]));
      copiedTimes.set(FS.stat(target).ino, file.lastModified);
      shown.stamps.set(path, Stamp(file));
      tags |= TagBit(path);
    });
    const seen = new Set(found.map(({ path }) => path));
    for (const path of [...shown.stamps.keys()]) {
      if (seen.has(path)) continue;
      copiedTimes.delete(FS.stat(shown.directory + '/' + path).ino);
      FS.unlink(shown.directory + '/' + path);
      shown.stamps.delete(path);
      tags |= TagBit(path);
    }
    return tags;
  }

  // A folder chosen: the same one again is refreshed in place, another one
  // gets a copy of its own and the viewer starts again there.
  async function ShowFolder(name, handle, readSlotFiles) {
    if (ended) return;
    const same = folder && folder.name === name && (!handle || (folder.handle && (await handle.isSameEntry(folder.handle))));
    if (!same) {
      folder = { name, handle, directory: '/folder' + ++folderCount, stamps: new Map() };
      FS.mkdir(folder.directory);
    }
    const tags = await CopySlotFiles(folder, await readSlotFiles());
    const slots = new Set([...folder.stamps.keys()].map((path) => path.split('/')[0].toUpperCase())).size;
    Say(`${name}: ${slots ? slots + ' save folders' : 'no GAME_1 to GAME_10 save folders here'}` +
        (handle ? ', updated while the page is open.' : '.'));
    if (same) {
      if (tags) Module._TalmerkFilesChanged(tags);
    } else {
      FS.chdir(folder.directory);
      Module._TalmerkRestart();
    }
  }

  // With a folder handle the slot files are read again every few seconds
  // while the page is seen, and a new save shows at once.
  let checking = false;
  async function CheckFolder() {
    if (ended || checking || !folder || !folder.handle || document.visibilityState !== 'visible') return;
    checking = true;
    const shown = folder;
    try {
      const tags = await CopySlotFiles(shown, await SlotFilesOfHandle(shown.handle));
      // A folder chosen meanwhile has a copy of its own.
      if (tags && folder === shown) Module._TalmerkFilesChanged(tags);
    } catch (error) {
      Say(`${shown.name}: cannot be read any more (${error.message}).`);
    } finally {
      checking = false;
    }
  }
  setInterval(CheckFolder, kCheckEverySeconds * 1000);
  document.addEventListener('visibilitychange', CheckFolder);

  document.getElementById('choose').addEventListener('click', async () => {
    if (!window.showDirectoryPicker) {
      folderInput.click();
      return;
    }
    let handle;
    try {
      handle = await window.showDirectoryPicker({ id: 'talmerk-game' });
    } catch (error) {
      return; // the user closed the picker
    }
    await ShowFolder(handle.name, handle, () => SlotFilesOfHandle(handle));
  });

  folderInput.addEventListener('change', async () => {
    const files = [...folderInput.files];
    if (files.length === 0) {
      Say('That folder is empty.');
      return;
    }
    await ShowFolder(files[0].webkitRelativePath.split('/')[0], null, () => SlotFilesOfInput(files));
    folderInput.value = '';
  });

  // The report, once the viewer closes it: into the folder where the browser
  // lets the page write there, else as a download.
  async function DeliverReport(bytes) {
    const shown = folder;
    if (shown && shown.handle) {
      try {
        if ((await shown.handle.queryPermission({ mode: 'readwrite' })) !== 'granted' &&
            (await shown.handle.requestPermission({ mode: 'readwrite' })) !== 'granted')
          throw new Error('no permission to write there');
        let name = 'TALMERK!.TXT';
        for await (const [entryName, entry] of shown.handle.entries())
          if (entry.kind === 'file' && kReportFile.test(entryName)) name = entryName;
        const writable = await (await shown.handle.getFileHandle(name, { create: true })).createWritable();
        await writable.write(bytes);
        await writable.close();
        Say(`${shown.name}: report written to ${name}.`);
        return;
      } catch (error) {
        Say(`${shown.name}: the report could not be written there (${error.message}); it is offered as a download.`);
      }
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
    link.download = 'TALMERK!.TXT';
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // One report after the other, so that the last one written stays.
  let reports = Promise.resolve();
  function WatchReport() {
    const close = FS.close;
    FS.close = (stream) => {
      const path = stream.path;
      const written = (stream.flags & 3) !== 0;
      close(stream);
      if (!written || !folder || !path) return;
      const slash = path.lastIndexOf('/');
      if (path.slice(0, slash) === folder.directory && kReportFile.test(path.slice(slash + 1)))
      {
        const bytes = FS.readFile(path);
        reports = reports.then(() => DeliverReport(bytes));
      }
    };
  }

  // The program after this script, in order; from a folder with its
  // binary in a script, which the browser loads where it would not fetch.
  const scripts = location.protocol === 'file:' ? ['talmerk-wasm.js', 'talmerk.js'] : ['talmerk.js'];
  for (const source of scripts) {
    const script = document.createElement('script');
    script.src = source;
    script.async = false;
    document.body.append(script);
  }

  return {
    canvas,
    onRuntimeInitialized: () => {
      window.addEventListener('resize', FitPicture);
      FitPicture();
    },
    preRun: [
      () => {
        // Until a folder is chosen the viewer looks at an empty one.
        FS.mkdir('/nothing');
        FS.chdir('/nothing');
        WatchReport();
      },
    ],
    copiedFileSeconds: (inode) => {
      const ms = copiedTimes.get(inode);
      return ms === undefined ? NaN : Math.floor(ms / 1000);
    },
    onViewerEnded: () => {
      ended = true;
      Say('TALMERK has ended (ESC). Reload the page to start it again.');
    },
  };
})();
