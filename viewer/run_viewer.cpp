// The loop of the backends that wait: a window's event loop, DOS. The browser
// hands its events over itself, and the off-screen runs theirs.
#include "platform/screen.h"
#include "viewer.h"

void RunViewer() {
  ViewerStart();
  while (ViewerHandle(ReadInput())) {
  }
}
