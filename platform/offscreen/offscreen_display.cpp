// The backend with no window, for the replay, the tests, the benchmark and
// the fuzzer: the framebuffer only. Its runs hand their events to the viewer
// themselves.
//
// Implemented (platform/backend.h), in the same rows for every backend:
// [x] picture      the framebuffer, read back by the caller
// [x] raster       the shared array of colour indices
// [x] keys         handed over by the run (app/offscreen_run.cpp)
// [x] clicks       handed over by the run
// [ ] waiting      the runs hand their events to the viewer themselves
// [ ] load's wait  every file is whole
// [ ] watching     changes come as events
// [x] files        those the run links: POSIX, Win32 or in memory
// [ ] folders
// [x] restart      handed over by the run
// [ ] report told
// [ ] save told
// [ ] screenshot
// [ ] full screen
// [ ] kept folder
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
