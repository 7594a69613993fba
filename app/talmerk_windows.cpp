// talmerk.exe: the viewer in a Windows window.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>

#include "platform/files.h"
#include "platform/win32/win32_window.h"
#include "viewer/viewer.h"

namespace {

constexpr char kHelp[] =
    "Usage: talmerk [GAME_DIR] [--help | --version]\n"
    "\n"
    "Shows where every unit of a saved XCOM-2 combat stands, hidden aliens\n"
    "included. It looks in GAME_DIR, or where it is started: it reads\n"
    "GAME_1\\TALMERK.DAT to GAME_10\\TALMERK.DAT and writes its report to\n"
    "TALMERK!.TXT there. A folder dropped on the window is looked at next.\n"
    "\n"
    "Keys: 1-9 and 0 select slot 1 to 10, PgUp and PgDn the previous and next\n"
    "slot; the arrows or a click move the inspection cursor; D writes the report;\n"
    "PrintScreen saves a picture in Pictures; Alt+Enter switches between window\n"
    "and full screen; ESC quits.\n";

// A program with a window has no console of its own: what it prints goes to
// the console it was started from, unless its output is redirected.
void PrintToTheConsole() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if ((out && out != INVALID_HANDLE_VALUE) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  std::freopen("CONOUT$", "w", stdout);
  std::freopen("CONOUT$", "w", stderr);
}

}  // namespace

int main() {
  PrintToTheConsole();
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc == 2 && std::wcscmp(argv[1], L"--help") == 0) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc == 2 && std::wcscmp(argv[1], L"--version") == 0) {
    std::puts("talmerk " TALMERK_VERSION);
    return 0;
  }
  if (argc > 2 || (argc == 2 && argv[1][0] == L'-')) {
    std::fprintf(stderr, "talmerk: unexpected argument '%ls' (try 'talmerk --help')\n", argv[argc - 1]);
    return 2;
  }
  if (argc == 2) {
    const DWORD attributes = GetFileAttributesW(argv[1]);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !SetCurrentDirectoryW(argv[1])) {
      std::fprintf(stderr, "talmerk: '%ls' is not a folder\n", argv[1]);
      return 2;
    }
  }
  LocalFree(argv);
  if (!OpenWindow()) {
    std::fputs("talmerk: cannot open a window\n", stderr);
    return 1;
  }
  RunViewer();
  CloseAllFiles();
  return 0;
}
