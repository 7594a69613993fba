// The backend with no window, for the replay, the tests, the benchmark and
// the fuzzer: the framebuffer only. Its runs hand their events to the viewer
// themselves.
//
// Implements: picture (the framebuffer, read back by the caller).
// Not: waiting (no ReadInput), watching (changes come as events, each file
// whole), drops, screenshots, full screen, title (nor what came of the key D, nor
// which save was followed).
#include "platform/backend.h"

void EnterGraphics() {
  ResetScreen();
  ClearInput();
}

void LeaveGraphics() {}

void WatchFile(std::span<const char>, unsigned) {}

void TellReportStart(std::span<const char>, ReportStart) {}
void TellSaveFollowed(std::uint16_t) {}
void AwaitFinishedFile(unsigned) {}
