/*
 * Feeds a list of events to the viewer and keeps the picture it showed when ESC arrived. Hand
 * takes that copy before passing ESC on, because handling it may change the screen.
 */
#include "app/offscreen_run.h"

#include <algorithm>

#include "platform/backend.h"
#include "platform/pc_keys.h"
#include "viewer/viewer.h"

namespace {

constexpr InputEvent kEscape{InputEvent::kKey, pc::kEscape, 0, 0, 0};

// ESC ends the run whether it comes alone or after a 0.
bool Hand(const InputEvent& event, FinalScreen finalScreen) {
  if (event.kind == InputEvent::kKey && event.key == pc::kEscape)
    std::copy_n(ScreenPixels(), finalScreen.size(), finalScreen.begin());
  return ViewerHandle(event);
}

}  // namespace

bool HandEvents(std::span<const InputEvent> events, FinalScreen finalScreen) {
  for (const InputEvent& event : events)
    if (!Hand(event, finalScreen)) return false;
  return true;
}

void EndRun(FinalScreen finalScreen) { Hand(kEscape, finalScreen); }

void RunEvents(std::span<const InputEvent> events, FinalScreen finalScreen) {
  ViewerStart();
  // HandEvents returns true only if the viewer is still running, so an ended run gets no second
  // ESC.
  if (HandEvents(events, finalScreen)) EndRun(finalScreen);
}
