// talmerk: the viewer in a window, and with --serve in the browsers of
// phones too, with or without the window.
#include <unistd.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/escaped_text.h"
#include "app/qr_code.h"
#include "programs/serve_mode.h"
#include "app/start_folder.h"
#include "platform/files.h"
#include "platform/posix/headless_watch.h"
#include "platform/posix/host_process.h"
#include "platform/sdl/sdl_window.h"
#include "viewer/viewer.h"

void TellStartProblem(const char* line) { std::fputs(line, stderr); }

int main(int argc, char** argv) {
  PrepareHostProcess();
  const CommandLine line = ParseCommandLine(std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
  if (line.kind != CommandLine::kRunHere && line.kind != CommandLine::kRunIn) return AnswerCommandLine(line);
  if (!EnterStartFolder(line)) return 2;
  char why[256];
  const bool window = OpenWindow(why, sizeof why);
  if (!window && !line.serve) {
    std::fprintf(stderr, "talmerk: %s\n", Escaped(why).c_str());
    return 1;
  }
  if (!window) HoldStopSignals();
  std::string url;
  if (line.serve && !StartServeMode(line, url)) return 1;
  std::vector<bool> code;
  int codeSize;
  // Started from the menu: the address where it can be seen.
  if (window && line.serve && !isatty(STDOUT_FILENO) && QrModules(url.c_str(), code, codeSize))
    OpenPhoneWindow(code, codeSize, url.c_str());
  if (window) {
    RunViewer();
  } else {
    std::fprintf(stderr, "talmerk: %s: serving without a window\n", Escaped(why).c_str());
    WatchSavesUntilStopped();
  }
  if (line.serve) StopServeMode();
  CloseAllFiles();
  return 0;
}
