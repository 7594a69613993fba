// The page's clicks and its news of the game folder drive the viewer: each
// puts what happened in the input queue and has the program hand it over at
// once; nothing waits.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include "platform/backend.h"
#include "platform/shared/save_notice.h"
#include "platform/web/web_backend.h"

// The canvas is the picture, scaled by the page: its size on the page gives
// the scale, devicePixelRatio included.
EM_JS(void, ListenToClicks, (int width, int height), {
  Module.canvas.addEventListener('click', (event) => {
    const box = Module.canvas.getBoundingClientRect();
    if (event.button === 0 && box.width > 0 && box.height > 0 &&
        _TalmerkClick(Math.floor((event.clientX - box.left) * width / box.width),
                      Math.floor((event.clientY - box.top) * height / box.height)))
      event.preventDefault();
  });
});

void ListenToMouse() { ListenToClicks(kScreenWidth, kScreenHeight); }

// The page finds the changed files by these names and tags.
EM_JS(void, AddWatch, (const char* name, int length, unsigned tag), {
  Module.watches.set(String.fromCharCode(...HEAPU8.subarray(name, name + length)), tag);
});

EM_JS(void, DropWatches, (), { Module.watches.clear(); });

EM_JS(void, TellPageStarted, (), {
  Module.started({ filesChanged: _TalmerkFilesChanged, startAgain: _TalmerkStartAgain, fittingScale: _TalmerkFittingScale });
});

EM_JS(void, TellPageEnded, (), { Module.ended(); });

// What came of the key D, for the line under the canvas (ReportStart).
EM_JS(void, TellPageReportStart, (int start), { Module.reportStart(start); });

void TellReportStart(std::span<const char>, ReportStart start) { TellPageReportStart(static_cast<int>(start)); }

// The page's line says which save was followed, where the page listens.
EM_JS(void, TellPageSaveFollowed, (const char* notice, int length), {
  if (Module.saveFollowed) Module.saveFollowed(String.fromCharCode(...HEAPU8.subarray(notice, notice + length)));
});

void TellSaveFollowed(std::uint16_t slot) {
  char notice[kSaveNoticeRoom];
  TellPageSaveFollowed(notice, static_cast<int>(SaveNotice(slot, notice)));
}

void WatchFile(std::span<const char> name, unsigned tag) {
  const PageKey key = PageKeyOf(name);
  AddWatch(key.text, key.length, tag);
}

// The page holds each file whole or not at all: nothing is ever half written.
void AwaitFinishedFile(unsigned) {}

// For the page: what it did and what it saw happen to the game folder.
extern "C" {

EMSCRIPTEN_KEEPALIVE bool TalmerkClick(int x, int y) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return false;
  PushClick(x, y);
  HandOverInput();
  return true;
}

// written: the tag of the file written last; 0, which a call without it
// gives, is no slot's.
EMSCRIPTEN_KEEPALIVE void TalmerkFilesChanged(unsigned tags, unsigned written) {
  PushFilesChanged(static_cast<std::uint16_t>(tags),
                   written < 16 ? static_cast<std::uint8_t>(written) : kNothingWritten);
  HandOverInput();
}

// The page holds another folder now; its watches are dropped as the viewer
// starts again there, and it sets them anew.
EMSCRIPTEN_KEEPALIVE void TalmerkStartAgain() { StartAgain(); }
}
