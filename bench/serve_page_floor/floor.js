// The least a served page does for a save: at the server's notice, the
// slot's file fetched and a picture of its bytes put on the canvas.
'use strict';
const context = document.getElementById('screen').getContext('2d');
const picture = new ImageData(640, 350);
new EventSource('serve/events').addEventListener('change', async (event) => {
  const response = await fetch(`serve/GAME_${event.data.split(' ')[0]}`, { cache: 'no-store' });
  const bytes = new Uint8Array(await response.arrayBuffer());
  picture.data.fill(255);
  bytes.forEach((byte, i) => (picture.data[(i * 4) % picture.data.length] = byte));
  context.putImageData(picture, 0, 0);
});
