// talmerk: the viewer in a window.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <system_error>

#include "app/command_line.h"
#include "app/escaped_text.h"
#include "platform/files.h"
#include "platform/posix/host_process.h"
#include "platform/sdl/sdl_window.h"
#include "viewer/viewer.h"

int main(int argc, char** argv) {
  PrepareHostProcess();
  const CommandLine line = ParseCommandLine(std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
  // Help, version and complaints are answered before a window is opened, so they need no display.
  if (line.kind != CommandLine::kRunHere && line.kind != CommandLine::kRunIn) return AnswerCommandLine(line);
  if (line.kind == CommandLine::kRunIn) {
    const char* folder = line.argument;
    std::error_code error;
    // Checked apart from chdir for a clearer message: a plain file leaves error clear and no
    // reason is added, a failed look-up adds its own.
    if (!std::filesystem::is_directory(folder, error)) {
      std::fprintf(stderr, "talmerk: %s is not a folder%s%s\n", Escaped(folder).c_str(), error ? ": " : "",
                   error ? error.message().c_str() : "");
      return 2;
    }
    // A folder that exists may still refuse entry, for want of permission. It must be current
    // before RunViewer, which is given no path.
    if (chdir(folder) != 0) {
      std::fprintf(stderr, "talmerk: cannot enter %s: %s\n", Escaped(folder).c_str(), std::strerror(errno));
      return 2;
    }
  }
  char why[256];
  if (!OpenWindow(why, sizeof why)) {
    std::fprintf(stderr, "talmerk: %s\n", Escaped(why).c_str());
    return 1;
  }
  RunViewer();
  CloseAllFiles();
  return 0;
}
