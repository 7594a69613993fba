// Display backend with no window: the framebuffer only, input from a script.
#include <cstring>

#include "platform/backend.h"
#include "platform/offscreen/offscreen.h"
#include "platform/pc_keys.h"

namespace {
std::span<const InputEvent> script;
std::size_t nextEvent = 0;
InputHook inputHook = nullptr;
std::uint8_t finalScreen[kScreenWidth * kScreenHeight];
}  // namespace

void SetInputScript(std::span<const InputEvent> events) {
  script = events;
  nextEvent = 0;
}

void SetInputHook(InputHook hook) { inputHook = hook; }

const std::uint8_t* FinalScreen() { return finalScreen; }

void EnterGraphics() {
  ResetScreen();
  ClearInput();
}

void LeaveGraphics() {}

void PresentScreen() {}

// Changes come from the script.
void WatchFile(std::span<const char>, unsigned) {}

void WaitForInput() {
  if (inputHook) inputHook(nextEvent);
  const InputEvent event =
      nextEvent < script.size() ? script[nextEvent++] : InputEvent{InputEvent::kKey, pc::kEscape, 0, 0, 0};
  // ESC always ends the run, whether it comes alone or after a 0.
  if (event.kind == InputEvent::kKey && event.key == pc::kEscape)
    std::memcpy(finalScreen, ScreenPixels(), sizeof finalScreen);
  switch (event.kind) {
    case InputEvent::kKey:
      PushKey(event.key);
      break;
    case InputEvent::kClick:
      PushClick(event.x, event.y);
      break;
    case InputEvent::kFilesChanged:
      PushFilesChanged(event.tags);
      break;
    case InputEvent::kRestart:
      PushRestart();
      break;
  }
}
