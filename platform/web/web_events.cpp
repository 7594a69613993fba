// The browser's events drive the viewer: each handler puts what happened in
// the input queue and has the program hand it over at once; nothing waits.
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
  HandOverInput();
  return EM_TRUE;
}

}  // namespace

// The page finds the changed files by these names and tags.
EM_JS(void, AddWatch, (const char* name, unsigned tag), {
  (Module.talmerkWatches = Module.talmerkWatches || new Map()).set(UTF8ToString(name), tag);
});

EM_JS(void, DropWatches, (), { Module.talmerkWatches = new Map(); });

EM_JS(void, TellPageEnded, (), {
  if (Module.onViewerEnded) Module.onViewerEnded();
});

void ListenToMouse() { emscripten_set_click_callback(kCanvasSelector, nullptr, EM_TRUE, OnClick); }

void WatchFile(std::span<const char> name, unsigned tag) {
  char text[65] = {};
  for (std::size_t i = 0; i < name.size() && i + 1 < sizeof text && name[i] != '\0'; ++i) text[i] = name[i];
  AddWatch(text, tag);
}

// The page copies a file whole or not at all: nothing is ever half written.
void AwaitFinishedFile(unsigned) {}

// For the page: what it saw happen to the game folder.
extern "C" {

// written: the tag of the file written last; 0, which a call without it
// gives, is no slot's.
EMSCRIPTEN_KEEPALIVE void TalmerkFilesChanged(unsigned tags, unsigned written) {
  PushFilesChanged(static_cast<std::uint16_t>(tags),
                   written < 16 ? static_cast<std::uint8_t>(written) : kNothingWritten);
  HandOverInput();
}

EMSCRIPTEN_KEEPALIVE void TalmerkRestart() {
  DropWatches();
  PushRestart();
  HandOverInput();
}
}
