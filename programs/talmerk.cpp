// talmerk: the viewer in a window.
#include <cstdio>
#include <span>

#include "app/command_line.h"
#include "app/escaped_text.h"
#include "app/start_folder.h"
#include "platform/files.h"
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
  if (!OpenWindow(why, sizeof why)) {
    std::fprintf(stderr, "talmerk: %s\n", Escaped(why).c_str());
    return 1;
  }
  RunViewer();
  CloseAllFiles();
  return 0;
}
