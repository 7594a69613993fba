// talmerk: the viewer in a window.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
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
    "picture in your pictures folder.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("talmerk " TALMERK_VERSION);
    return 0;
  }
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::fprintf(stderr, "talmerk: unexpected argument '%s' (try 'talmerk --help')\n", argv[argc - 1]);
    return 2;
  }
  if (argc == 2) {
    std::error_code error;
    if (!std::filesystem::is_directory(argv[1], error)) {
      std::fprintf(stderr, "talmerk: %s is not a folder%s%s\n", argv[1], error ? ": " : "",
                   error ? error.message().c_str() : "");
      return 2;
    }
    if (chdir(argv[1]) != 0) {
      std::fprintf(stderr, "talmerk: cannot enter %s: %s\n", argv[1], std::strerror(errno));
      return 2;
    }
  }
  char why[256];
  if (!OpenWindow(why, sizeof why)) {
    std::fprintf(stderr, "talmerk: %s\n", why);
    return 1;
  }
  RunViewer();
  CloseAllFiles();
  return 0;
}
