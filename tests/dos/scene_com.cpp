// SCENE.COM: the test scene on the DOS screen, until ESC.
#include "platform/pc_keys.h"
#include "platform/screen.h"
#include "tests/dos/scene.h"

int main() {
  EnterGraphics();
  DrawScene();
  for (InputEvent event = ReadInput(); !(event.kind == InputEvent::kKey && event.key == pc::kEscape);
       event = ReadInput()) {
  }
  LeaveGraphics();
  return 0;
}
