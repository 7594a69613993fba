// The browser backend, built with Emscripten.
//
// Implemented (platform/backend.h), in the same rows for every backend:
// [x] picture      the page's one canvas
// [x] raster       the shared array of colour indices
// [x] keys         the page's key events (web_keyboard.cpp)
// [x] clicks       the page's click events (web_events.cpp)
// [ ] waiting      each event is handed to the viewer at once
// [ ] load's wait  the page hands over each file whole
// [x] watching     the page checks the folder and tells which slot files
//                  changed and which was written last (web_events.cpp)
// [x] files        what the page holds of the chosen folder (web_files.cpp)
// [ ] folders      the page's folder picker instead
// [x] restart      a folder picked on the page (web_events.cpp)
// [x] report told  to the page, which says it in its own line (web_events.cpp)
// [x] save told    to the page, which says it in its own line (web_events.cpp)
// [ ] screenshot
// [ ] full screen  the browser's own
// [ ] kept folder  the page keeps the folder's handle itself
//
// This file: the framebuffer in the canvas, 640 by 350 pixels; the page
// scales it by CSS, whole steps only, so the pixels stay square and sharp.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cstdint>

#include "platform/backend.h"
#include "platform/shared/fitting.h"
#include "platform/web/web_backend.h"

namespace {

std::uint32_t rgbaPixels[kScreenWidth * kScreenHeight];
std::uint32_t rgbaPalette[16];
// A restart enters the screen again; the page's listeners stay as they are.
bool listening;

}  // namespace

EM_JS(void, PutCanvasPixels, (const std::uint32_t* pixels, int width, int height), {
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
  Module.canvas.getContext('2d').putImageData(new ImageData(bytes, width, height), 0, 0);
});

EM_JS(void, ClearCanvas, (), {
  Module.canvas.getContext('2d').clearRect(0, 0, Module.canvas.width, Module.canvas.height);
});

void EnterGraphics() {
  // A fresh start in another folder watches that folder's files.
  DropWatches();
  ResetScreen();
  ClearInput();
  // ImageData is red, green, blue, alpha in memory order: little-endian words.
  for (int i = 0; i < 16; ++i)
    rgbaPalette[i] = 0xFF000000u | std::uint32_t(kPalette[i].b) << 16 | std::uint32_t(kPalette[i].g) << 8 | kPalette[i].r;
  if (listening) return;
  ListenToKeyboard();
  ListenToMouse();
  listening = true;
}

// The page comes back as it was before the program ran: no picture.
void LeaveGraphics() { ClearCanvas(); }

void PresentScreen() {
  const std::uint8_t* source = ScreenPixels();
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) rgbaPixels[i] = rgbaPalette[source[i] & 15];
  PutCanvasPixels(rgbaPixels, kScreenWidth, kScreenHeight);
}

// For the page, which sizes the canvas.
extern "C" EMSCRIPTEN_KEEPALIVE int TalmerkFittingScale(int width, int height) { return FittingScale(width, height); }
