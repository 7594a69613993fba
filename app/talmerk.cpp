// talmerk: the viewer in a window.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/command_line.h"
#include "platform/files.h"
#include "platform/posix/host_process.h"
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
  if (argc > 1 + (help || version)) {
    const char* unexpected = argv[help || version ? 2 : 1];
    std::fprintf(stderr, "talmerk: unexpected argument '%s' (try 'talmerk --help')\n", OneLine(unexpected).c_str());
    return 2;
  }
  if (help) return Print(kHelp);
  if (version) return Print("talmerk " TALMERK_VERSION "\n");
  char why[256];
  if (!OpenWindow(why, sizeof why)) {
    std::fprintf(stderr, "talmerk: %s\n", OneLine(why).c_str());
    return 1;
  }
  RunViewer();
  CloseAllFiles();
  return 0;
}
