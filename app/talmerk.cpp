// talmerk: the viewer in a window.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/command_line.h"
#include "platform/files.h"
#include "platform/posix/host_process.h"
#include "platform/sdl/sdl_window.h"
#include "viewer/viewer.h"

namespace {

constexpr char kHelp[] =
    "Usage: talmerk [GAME_DIR]\n"
    "       talmerk --help | --version\n"
    "\n"
    "Shows where every unit of a saved XCOM-2 combat stands, hidden aliens\n"
    "included. It looks in GAME_DIR, or else in the current directory: it reads\n"
    "GAME_1\\TALMERK.DAT to GAME_10\\TALMERK.DAT and writes its report to\n"
    "TALMERK!.TXT there. A folder dropped on the window is looked in next.\n"
    "\n"
    "Keys: 1-9 and 0 select slot 1 to 10, PgUp and PgDn the previous and next\n"
    "slot; the arrows move the inspection cursor; D writes the report; ESC quits.\n"
    "Alt+Enter switches between window and full screen; PrintScreen saves the\n"
    "picture in your pictures folder. A click on a cell puts the cursor there;\n"
    "a save the game writes is shown at once.\n";

// The help or the version text; 1 with a message if it could not be written.
int Print(const char* text) {
  if (PrintText(text)) return 0;
  std::fprintf(stderr, "talmerk: cannot write to standard output: %s\n", std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  PrepareHostProcess();
  const bool help = argc >= 2 && std::strcmp(argv[1], "--help") == 0;
  const bool version = argc >= 2 && std::strcmp(argv[1], "--version") == 0;
  // An argument that is no option is the game folder.
  const bool folder = argc >= 2 && !help && !version && argv[1][0] != '-';
  if (argc > 1 + (help || version || folder)) {
    const char* unexpected = argv[help || version || folder ? 2 : 1];
    std::fprintf(stderr, "talmerk: unexpected argument '%s' (try 'talmerk --help')\n", OneLine(unexpected).c_str());
    return 2;
  }
  if (help) return Print(kHelp);
  if (version) return Print("talmerk " TALMERK_VERSION "\n");
  if (folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(argv[1], error)) {
      std::fprintf(stderr, "talmerk: %s is not a folder%s%s\n", OneLine(argv[1]).c_str(), error ? ": " : "",
                   error ? error.message().c_str() : "");
      return 2;
    }
    if (chdir(argv[1]) != 0) {
      std::fprintf(stderr, "talmerk: cannot enter %s: %s\n", OneLine(argv[1]).c_str(), std::strerror(errno));
      return 2;
    }
  }
  char why[256];
  if (!OpenWindow(why, sizeof why)) {
    std::fprintf(stderr, "talmerk: %s\n", OneLine(why).c_str());
    return 1;
  }
  RunViewer();
  CloseAllFiles();
  return 0;
}
