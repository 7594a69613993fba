// The browser's events drive the viewer: each handler puts what happened in
// the input queue and has the program hand it over at once; nothing waits.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "platform/backend.h"
#include "platform/web/web_backend.h"

namespace {

// A DOS name as the page's functions take it: the text before its NUL.
void NulEnded(std::span<const char> name, char (&text)[65]) {
  std::size_t i = 0;
  for (; i < name.size() && i + 1 < sizeof text && name[i] != '\0'; ++i) text[i] = name[i];
  text[i] = '\0';
}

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

// What came of the key D, for the page to say: start is 0 when the report
// is begun, 1 when it could not be created, 2 when the folder holds no save
// folders (ReportStart).
EM_JS(void, TellPageReportStart, (const char* name, int start), {
  if (Module.onReportStart) Module.onReportStart(UTF8ToString(name), start);
});

EM_JS(void, TellPageEnded, (), {
  if (Module.onViewerEnded) Module.onViewerEnded();
});

void ListenToMouse() { emscripten_set_click_callback(kCanvasSelector, nullptr, EM_TRUE, OnClick); }

void WatchFile(std::span<const char> name, unsigned tag) {
  char text[65];
  NulEnded(name, text);
  AddWatch(text, tag);
}

void TellReportStart(std::span<const char> name, ReportStart start) {
  char text[65];
  NulEnded(name, text);
  TellPageReportStart(text, static_cast<int>(start));
}

// For the page: what it saw happen to the game folder.
extern "C" {

EMSCRIPTEN_KEEPALIVE void TalmerkFilesChanged(unsigned tags) {
  PushFilesChanged(static_cast<std::uint16_t>(tags));
  HandOverInput();
}

EMSCRIPTEN_KEEPALIVE void TalmerkRestart() {
  DropWatches();
  PushRestart();
  HandOverInput();
}
}
