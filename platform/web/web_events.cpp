// Waiting in the browser: the program sleeps (Asyncify unwinds it back to
// the page) until a key, a click or the page's news about the game folder
// wakes it.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "platform/backend.h"
#include "platform/web/web_backend.h"

namespace {

EM_BOOL OnClick(int, const EmscriptenMouseEvent* event, void*) {
  if (event->button != 0) return EM_FALSE;
  // The canvas is the picture, scaled by the page: its size in CSS pixels
  // gives the scale, devicePixelRatio included.
  double width, height;
  if (emscripten_get_element_css_size(kCanvasSelector, &width, &height) != EMSCRIPTEN_RESULT_SUCCESS || width <= 0 ||
      height <= 0)
    return EM_FALSE;
  const int x = static_cast<int>(static_cast<double>(event->targetX) * kScreenWidth / width);
  const int y = static_cast<int>(static_cast<double>(event->targetY) * kScreenHeight / height);
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return EM_FALSE;
  PushClick(x, y);
  WakeViewer();
  return EM_TRUE;
}

}  // namespace

EM_ASYNC_JS(void, SleepUntilWoken, (), {
  await new Promise(resolve => { Module.talmerkWake = resolve; });
});

// Resolving the promise resumes the program only after the browser's event
// handler has returned.
EM_JS(void, WakeViewer, (), {
  const wake = Module.talmerkWake;
  Module.talmerkWake = null;
  if (wake) wake();
});

// The page finds the changed files by these names and tags.
EM_JS(void, AddWatch, (const char* name, unsigned tag), {
  (Module.talmerkWatches = Module.talmerkWatches || new Map()).set(UTF8ToString(name), tag);
});

EM_JS(void, DropWatches, (), { Module.talmerkWatches = new Map(); });

void ListenToMouse() { emscripten_set_click_callback(kCanvasSelector, nullptr, EM_TRUE, OnClick); }

void WaitForInput() {
  PresentScreen();
  while (!InputWaiting()) SleepUntilWoken();
}

void WatchFile(std::span<const char> name, unsigned tag) {
  char text[65] = {};
  for (std::size_t i = 0; i < name.size() && i + 1 < sizeof text && name[i] != '\0'; ++i) text[i] = name[i];
  AddWatch(text, tag);
}

// For the page: what it saw happen to the game folder.
extern "C" {

EMSCRIPTEN_KEEPALIVE void TalmerkFilesChanged(unsigned tags) {
  PushFilesChanged(static_cast<std::uint16_t>(tags));
  WakeViewer();
}

EMSCRIPTEN_KEEPALIVE void TalmerkRestart() {
  DropWatches();
  PushRestart();
  WakeViewer();
}
}
