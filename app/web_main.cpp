// talmerk in the browser: the viewer in the page's canvas, on the game folder
// that the page copies in.
#include <cstdlib>

#include "platform/files.h"
#include "viewer/viewer.h"

int main() {
  RunViewer();
  CloseAllFiles();
  // main returning after a sleep would never reach the page's onExit.
  std::exit(0);
}
