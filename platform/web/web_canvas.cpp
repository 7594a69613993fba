// The browser backend, built with Emscripten.
//
// Implements: picture (the page's one canvas), input (the page's key and
// click events; web_keyboard.cpp, web_events.cpp), files (what the page
// holds of the chosen folder, each file whole; web_files.cpp), watching (the
// page checks the folder and tells which slot files changed and which was
// written last; web_events.cpp).
// Not: waiting (each event is handed to the viewer at once), drop (the page's
// folder picker starts the viewer again instead), screenshot, full screen,
// title (the page keeps its own, and is told what came of the key D;
// web_events.cpp).
//
// This file: the framebuffer in the canvas, 640 by 350 pixels; the page
// scales it by CSS, whole steps only, so the pixels stay square and sharp.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cstdint>

#include "platform/backend.h"
#include "platform/fitting.h"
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
