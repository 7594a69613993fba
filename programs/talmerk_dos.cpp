// TALMERK.COM: the viewer on DOS, in the current directory.
#include "platform/files.h"
#include "viewer/viewer.h"

int main() {
  RunViewer();
  CloseAllFiles();
  return 0;
}
