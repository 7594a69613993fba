// talmerk in the browser: the viewer in the page's canvas, on the game folder
// that the page holds. main starts it and returns; from then on the page's
// events drive it, each through HandOverInput.
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/web/web_backend.h"
#include "viewer/viewer.h"

namespace {
bool ended;
}  // namespace

void HandOverInput() {
  while (!ended && InputWaiting()) ended = !ViewerHandle(TakeInput());
  if (!ended) {
    PresentScreen();
    return;
  }
  // A report begun before ESC is left as it is, closed.
  CloseAllFiles();
  ClearInput();
  TellPageEnded();
}

void StartAgain() {
  if (ended) {
    ended = false;
    ViewerStart();
  } else {
    PushRestart();
  }
  HandOverInput();
}

int main() {
  TellPageStarted();
  ViewerStart();
  HandOverInput();
  return 0;
}
