// talmerk.exe: the viewer in a Windows window.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/start_folder.h"
#include "platform/files.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_window.h"
#include "viewer/viewer.h"

namespace {

// A program with a window has no console of its own: what it prints goes to
// the console it was started from, unless its output is redirected.
void PrintToTheConsole() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if ((out && out != INVALID_HANDLE_VALUE) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  std::freopen("CONOUT$", "w", stdout);
  std::freopen("CONOUT$", "w", stderr);
}

// The arguments after the program's name.
std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; wide && i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace

int main() {
  PrintToTheConsole();
  const CommandLine line = ParseCommandLine(Arguments());
  if (line.kind != CommandLine::kRunHere && line.kind != CommandLine::kRunIn) return AnswerCommandLine(line);
  // A file dropped on talmerk.exe comes as the argument.
  if (!EnterStartFolder(line)) return 2;
  if (!OpenWindow()) {
    std::fputs("talmerk: cannot open a window\n", stderr);
    return 1;
  }
  RunViewer();
  CloseAllFiles();
  return 0;
}
