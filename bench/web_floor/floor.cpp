// The floor of the browser page: the least an Emscripten program does to put
// one 640 by 350 picture on a page's canvas, built with Emscripten's defaults
// for a small web build (-Os, the web only).
#include <emscripten/emscripten.h>

#include <cstdint>

namespace {
std::uint32_t pixels[640 * 350];
}  // namespace

EM_JS(void, PutPicture, (const std::uint32_t* picture), {
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, picture, 640 * 350 * 4);
  document.getElementById('screen').getContext('2d').putImageData(new ImageData(bytes, 640, 350), 0, 0);
});

int main() {
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) pixels[y * 640 + x] = 0xFF000000u | ((x ^ y) & 0x3F) << 2;
  PutPicture(pixels);
}
