// talmerk: the viewer in a window.
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/sdl/sdl_window.h"
#include "viewer/viewer.h"

namespace {

constexpr char kHelp[] =
    "Usage: talmerk [--help | --version]\n"
    "\n"
    "Shows where every unit of a saved XCOM-2 combat stands, hidden aliens\n"
    "included. Start it in the game's directory: it reads GAME_1\\TALMERK.DAT to\n"
    "GAME_10\\TALMERK.DAT and writes its report to TALMERK!.TXT there.\n"
    "\n"
    "Keys: 1-9 and 0 select slot 1 to 10, PgUp and PgDn the previous and next\n"
    "slot; the arrows move the inspection cursor; D writes the report; ESC quits.\n"
    "Alt+Enter switches between window and full screen.\n";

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
  if (argc > 1) {
    std::fprintf(stderr, "talmerk: unexpected argument '%s' (try 'talmerk --help')\n", argv[1]);
    return 2;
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
