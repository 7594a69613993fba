// The servers of the served page's test and benchmark, on 127.0.0.1:
// talmerk --serve itself, and a stand-in for it, also the floor of the save
// benchmark: the same addresses, answers and headers, the page's files from
// a folder, the game folder's slot files as they are on disk, and a change
// notice the moment it is told of a save (Saved), with no watching and no
// quiet time of its own; it can also hold a slot's file as if a save into it
// were still being written. Each has an address and Saved and Stop.
'use strict';

const { spawn } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const kStartMs = 10000;
const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png' };
const kHeaders = {
  'Cache-Control': 'no-store',
  'X-Content-Type-Options': 'nosniff',
  'Referrer-Policy': 'no-referrer',
  'Content-Security-Policy':
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; " +
    "connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'",
};

function SlotFile(game, slot) {
  const file = path.join(game, `GAME_${slot}`, 'TALMERK.DAT');
  try {
    const stat = fs.statSync(file);
    return stat.isFile() ? { file, size: stat.size, time: Math.floor(stat.mtimeMs / 1000) } : null;
  } catch (error) {
    return null;
  }
}

// pageDir: the page's files; game: the game folder; port: 0 for any.
async function StartStandIn(pageDir, game, port = 0, token = crypto.randomBytes(16).toString('hex')) {
  const streams = new Set();
  // Slots whose save is still being written, and how often each was asked
  // for meanwhile.
  const held = new Map();
  const sockets = new Set();
  const server = http.createServer((request, response) => {
    const send = (status, type, body, more = {}) => {
      response.writeHead(status, { ...kHeaders, 'Content-Type': type, ...more });
      response.end(body);
    };
    const prefix = `/${token}/`;
    if (!request.url.startsWith(prefix)) return send(404, 'text/plain', 'Not found');
    const name = request.url.slice(prefix.length);
    if (name === 'serve/events') {
      response.writeHead(200, { ...kHeaders, 'Content-Type': 'text/event-stream' });
      response.write('event: hello\ndata: \n\n');
      streams.add(response);
      response.on('close', () => streams.delete(response));
      return undefined;
    }
    if (name === 'serve/slots') {
      const slots = [];
      for (let slot = 1; slot <= 10; ++slot) {
        const found = SlotFile(game, slot);
        if (found) slots.push({ slot, size: found.size, time: found.time });
      }
      return send(200, 'application/json', JSON.stringify({ slots }));
    }
    const slot = /^serve\/GAME_(10|[1-9])$/.exec(name);
    if (slot && held.has(Number(slot[1]))) {
      held.set(Number(slot[1]), held.get(Number(slot[1])) + 1);
      return send(503, 'text/plain', 'This save is still being written', { 'Retry-After': '1' });
    }
    if (slot) {
      const found = SlotFile(game, Number(slot[1]));
      if (!found) return send(404, 'text/plain', 'No save in this slot');
      return send(200, 'application/octet-stream', fs.readFileSync(found.file), { 'X-Talmerk-Time': String(found.time) });
    }
    const file = path.join(pageDir, name === '' ? 'index.html' : name);
    if (!/^[a-z.-]*$/.test(name) || !fs.existsSync(file)) return send(404, 'text/plain', 'Not found');
    return send(200, kTypes[path.extname(file)] || 'application/octet-stream', fs.readFileSync(file));
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  const address = `http://127.0.0.1:${server.address().port}/${token}/`;
  return {
    address,
    token,
    port: server.address().port,
    // The slots just saved, told to every page at once.
    // A save into the slot begins: its file gets 503 until Release.
    Hold(slot) {
      held.set(slot, 0);
    },
    AskedWhileHeld: (slot) => held.get(slot) || 0,
    Release(slot) {
      held.delete(slot);
    },
    Saved(slots) {
      for (const stream of streams) stream.write(`event: change\ndata: ${slots.join(' ')}\n\n`);
    },
    // Gone at once, its streams cut.
    Stop() {
      for (const socket of sockets) socket.destroy();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}

// talmerk --serve in the game folder, on a free port and with no display,
// at the address it prints; it sees the saves by itself.
async function StartTalmerk(talmerk, game, scratch) {
  const env = { ...process.env, HOME: fs.mkdtempSync(path.join(scratch, 'home-')), TZ: 'UTC' };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const child = spawn(talmerk, ['--serve', '--port', '0', game], { env, stdio: ['ignore', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  let printed = '';
  const address = await new Promise((resolve, reject) => {
    const limit = setTimeout(() => reject(new Error(`talmerk --serve printed no address: "${printed}"`)), kStartMs);
    child.stdout.on('data', (data) => {
      printed += data;
      const found = /http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{32}\//.exec(printed);
      if (!found) return;
      clearTimeout(limit);
      resolve(found[0]);
    });
    exited.then(() => reject(new Error(`talmerk --serve ended: "${printed}"`)));
  }).catch((error) => {
    child.kill('SIGKILL');
    throw error;
  });
  child.stdout.resume();
  return {
    address,
    Saved() {},
    async Stop() {
      child.kill('SIGINT');
      const limit = setTimeout(() => child.kill('SIGKILL'), kStartMs);
      await exited;
      clearTimeout(limit);
    },
  };
}

module.exports = { StartStandIn, StartTalmerk };

