// The page served beside the game by `talmerk --serve`, on a phone or a
// tablet: the same viewer, its slot files fetched from the program on the
// computer and fetched again, slot by slot, when its stream of change
// notices names them. It holds no folder, asks for no permission and needs
// no secure context, so plain HTTP on the player's network will do. The
// page's script (talmerk-page.js) hands over to it when the page comes from
// such a server, and runs as usual otherwise.

// The report as a download, for the page served so and for a page whose
// folder cannot take it.
function TalmerkOfferDownload(bytes, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

var TalmerkServe = (() => {
  'use strict';

  // The server's address for the page: a token of 32 hex digits as the
  // first and only part of the path.
  const kServedPath = /^\/[0-9a-f]{32}\/$/;
  const kSlotCount = 10;
  const kReport = 'TALMERK!.TXT';
  // A save still being written is asked for again after a while, a few
  // times; the server's next change notice brings it in any case.
  const kBusyRetryMs = 250;
  const kBusyRetries = 8;
  // A stream the browser gave up on (the server gone, or full) is opened
  // anew after a while.
  const kReconnectMs = 2000;
  // Where a whole multiple of the picture fills this much of the room
  // there is, it is shown at that: every screen pixel the same number of
  // device pixels.
  const kWholeScaleShare = 0.9;
  const kKeepOn = 'Keep this screen on: the page cannot keep it awake by itself.';
  const kTurn = 'Turn the phone for a larger picture.';
  const kLost = 'The connection to TALMERK on the computer is lost; the page reconnects by itself when it is back.';
  // What the bar's buttons press, as a keyboard would.
  const kButtons = [
    ['PgUp', { code: 'PageUp', key: 'PageUp' }],
    ['PgDn', { code: 'PageDown', key: 'PageDown' }],
    ['D', { code: 'KeyD', key: 'd' }],
  ];

  const SlotKey = (slot) => `GAME_${slot}\\TALMERK.DAT`;

  // The listing of the slots that have a save, by slot: {size, time}; null
  // where the server gives none.
  async function Listing() {
    try {
      const response = await fetch('serve/slots', { cache: 'no-store' });
      if (response.status !== 200) return null;
      const { slots } = await response.json();
      if (!Array.isArray(slots)) return null;
      return new Map(slots.filter(({ slot }) => slot >= 1 && slot <= kSlotCount).map(({ slot, size, time }) => [slot, { size, time }]));
    } catch (error) {
      return null;
    }
  }

  // A slot's file as the program holds it ({seconds, bytes}), null when the
  // slot has no save, undefined when it could not be had.
  async function SlotFile(slot) {
    for (let tries = 0; tries <= kBusyRetries; ++tries) {
      if (tries) await new Promise((resolve) => setTimeout(resolve, kBusyRetryMs));
      try {
        const response = await fetch(`serve/GAME_${slot}`, { cache: 'no-store' });
        if (response.status === 404) return null;
        if (response.status === 200)
          return { seconds: Number(response.headers.get('X-Talmerk-Time')), bytes: new Uint8Array(await response.arrayBuffer()) };
        if (response.status !== 503) return undefined;
      } catch (error) {
        return undefined;
      }
    }
    return undefined;
  }

  function Serve(listing) {
    const canvas = document.getElementById('screen');
    const noticeLine = document.getElementById('notice');
    document.querySelector('header').hidden = true;
    Object.assign(document.body.style, { display: 'flex', flexDirection: 'column', justifyContent: 'center', overflow: 'hidden' });
    // A tap is a click at once, never a zoom.
    canvas.style.touchAction = 'manipulation';
    // Each as high as it is, so that the room left for the picture can be measured.
    for (const element of [canvas, noticeLine]) element.style.flexShrink = '0';
    const bar = document.createElement('div');
    Object.assign(bar.style, { display: 'flex', flexShrink: '0', justifyContent: 'center', gap: '12px', padding: '6px' });
    for (const [label, key] of kButtons) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = label;
      Object.assign(button.style, { minWidth: '64px', padding: '6px 12px', touchAction: 'manipulation' });
      button.addEventListener('click', () => dispatchEvent(new KeyboardEvent('keydown', key)));
      bar.append(button);
    }
    canvas.after(bar);

    let viewer = null;
    let lost = false;
    // What came of the last key, said until the next one.
    let said = '';
    // Of each slot held, its size and time as the listing gives them, to tell
    // what changed while the page was not listening.
    const held = new Map();

    function Notice() {
      const portrait = document.documentElement.clientHeight > document.documentElement.clientWidth;
      noticeLine.textContent = lost ? kLost : [said, kKeepOn, portrait ? kTurn : ''].filter(Boolean).join(' ');
    }

    // The largest picture that fits above the bar and the line, in whole
    // device pixels; smaller than the screen's own pixels where the screen
    // is, so that all of it is seen.
    function FitPicture() {
      Notice();
      // The page's own size: the window's would grow with a picture too
      // wide for it, as a phone's browser zooms out to show the whole page.
      const { clientWidth, clientHeight } = document.documentElement;
      const ratio = devicePixelRatio || 1;
      const width = clientWidth * ratio;
      const height = (clientHeight - bar.getBoundingClientRect().height - noticeLine.getBoundingClientRect().height) * ratio;
      let scale = Math.min(width / canvas.width, height / canvas.height);
      if (Math.floor(scale) >= kWholeScaleShare * scale) scale = Math.floor(scale);
      canvas.style.width = Math.floor(canvas.width * scale) / ratio + 'px';
      canvas.style.height = Math.floor(canvas.height * scale) / ratio + 'px';
    }

    addEventListener('keydown', () => {
      said = '';
      FitPicture();
    }, true);

    const program = {
      canvas,
      files: new Map(),
      open: [],
      watches: new Map(),
      started: (calls) => {
        viewer = calls;
        Promise.resolve().then(() => {
          addEventListener('resize', FitPicture);
          FitPicture();
          Listen();
        });
      },
      ended: () => {
        said = 'TALMERK has ended (ESC); reload the page to start it again.';
        FitPicture();
      },
      reportStart: (start) => {
        said = ['D: the report is made from the next slot loaded that has a save.', 'D: the report could not be begun.',
                'D: no report, as the game folder holds no save folders.'][start];
        FitPicture();
      },
      written: (key, bytes) => {
        if (key !== kReport) return;
        TalmerkOfferDownload(bytes, kReport);
        said = `D: the report ${kReport} is offered as a download.`;
        FitPicture();
      },
    };

    // The slots fetched again, and the viewer told, as a save would tell
    // it: the slot written last is followed.
    async function Fetch(slots) {
      const files = await Promise.all(slots.map(SlotFile));
      let tags = 0;
      let written = 0;  // no slot's
      let newest = -Infinity;
      slots.forEach((slot, i) => {
        const file = files[i];
        if (file === undefined) return;
        const key = SlotKey(slot);
        if (file) {
          program.files.set(key, file);
          held.set(slot, { size: file.bytes.length, time: file.seconds });
          if (file.seconds >= newest) [newest, written] = [file.seconds, slot];
        } else {
          program.files.delete(key);
          held.delete(slot);
        }
        if (program.watches.has(key)) tags |= 1 << program.watches.get(key);
      });
      if (tags && viewer) viewer.filesChanged(tags, (written && program.watches.get(SlotKey(written))) || 0);
    }

    // After a (re)connection: the slots whose listing is not what was held.
    async function Resync() {
      const entries = await Listing();
      if (!entries) return;
      const changed = [];
      for (let slot = 1; slot <= kSlotCount; ++slot) {
        const was = held.get(slot);
        const now = entries.get(slot);
        if (!!was !== !!now || (was && (was.size !== now.size || was.time !== now.time))) changed.push(slot);
      }
      if (changed.length) await Fetch(changed);
    }

    // One change at a time, in the order the server told them.
    let updates = Promise.resolve();
    const Queue = (update) => (updates = updates.then(update));

    function Listen() {
      const events = new EventSource('serve/events');
      events.addEventListener('hello', () => {
        lost = false;
        FitPicture();
        Queue(Resync);
      });
      events.addEventListener('change', (event) => {
        const slots = [...new Set(event.data.split(' ').map(Number))].filter((slot) => slot >= 1 && slot <= kSlotCount);
        Queue(() => Fetch(slots));
      });
      events.addEventListener('error', () => {
        if (!lost) {
          lost = true;
          FitPicture();
        }
        // The browser tries again by itself unless it gave up.
        if (events.readyState !== EventSource.CLOSED) return;
        setTimeout(Listen, kReconnectMs);
      });
    }

    (async () => {
      const slots = [...listing.keys()];
      const [wasm] = await Promise.all([
        (window.talmerkWasmFetched || fetch('talmerk.wasm').then((response) => response.arrayBuffer())),
        Fetch(slots),
      ]);
      program.wasm = wasm;
      StartTalmerk(program);
    })().catch((error) => {
      noticeLine.textContent = `TALMERK could not be loaded (${error.message}).`;
    });
  }

  // otherwise: how the page starts when it is not served so.
  return async (otherwise) => {
    const listing = /^https?:$/.test(location.protocol) && kServedPath.test(location.pathname) ? await Listing() : null;
    if (listing) Serve(listing);
    else otherwise();
  };
})();
