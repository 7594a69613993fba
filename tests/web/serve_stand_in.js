// A stand-in for talmerk --serve on 127.0.0.1, for the page's tests and the
// floor of the save benchmark: the same addresses, answers and headers,
// the browser build's files from a folder, the game folder's slot files as
// they are on disk, and a change notice the moment it is told of a save
// (Saved), with no watching and no quiet time of its own.
'use strict';

const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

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

module.exports = { StartStandIn };
