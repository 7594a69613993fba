// talmerk.exe: the viewer in a Windows window.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <iterator>
#include <span>
#include <string_view>

#include "app/command_line.h"
#include "app/start_folder.h"
#include "platform/files.h"
#include "platform/window/game_folder.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_window.h"
#include "viewer/viewer.h"

namespace {

// The first arguments are all that the command line looks at.
constexpr int kMaxArguments = 8;
// The most characters without a blank on one line of a message box.
constexpr std::size_t kLongestLine = 64;

// A program with a window has no console of its own: what it prints goes to
// the console it was started from, or where its output is redirected. False
// when there is neither, as when a file is dropped on talmerk.exe.
bool PrintToTheConsole() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out && out != INVALID_HANDLE_VALUE) return true;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
  std::freopen("CONOUT$", "w", stdout);
  std::freopen("CONOUT$", "w", stderr);
  return true;
}

// Whether what the program prints reaches anyone.
bool printable = false;

// Whether anything follows the program's name, which stands first, in
// quotes or up to the first blank.
bool HasArguments(const wchar_t* line) {
  if (*line == L'"') {
    for (++line; *line && *line != L'"';) ++line;
    if (*line) ++line;
  } else {
    while (*line && *line != L' ' && *line != L'\t') ++line;
  }
  while (*line == L' ' || *line == L'\t') ++line;
  return *line != L'\0';
}

// The arguments after the program's name, in UTF-8. The system's splitting
// of the command line (and the library it is in) only when there are any.
std::span<const char* const> Arguments() {
  static char text[3 * 32768];
  static const char* arguments[kMaxArguments];
  if (!HasArguments(GetCommandLineW())) return {};
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::size_t used = 0, taken = 0;
  for (int i = 1; wide && i < count && taken < kMaxArguments; ++i) {
    arguments[taken++] = text + used;
    used += Utf8FromWide(wide[i], std::span(text + used, sizeof text - used)) + 1;
  }
  LocalFree(wide);
  return {arguments, taken};
}

}  // namespace

// Without a console, in a message box: a player who dropped the wrong file on
// talmerk.exe sees why nothing opens.
void TellStartProblem(const char* line) {
  if (printable) {
    std::fputs(line, stderr);
    return;
  }
  static wchar_t wide[sizeof "talmerk: " + 4 * kFolderCapacity + 256];
  static wchar_t text[std::size(wide) + std::size(wide) / kLongestLine];
  // Without "talmerk: " and the line end.
  const std::string_view problem(line + (sizeof "talmerk: " - 1));
  const std::size_t length = WideFromUtf8({problem.data(), problem.size() - 1}, wide);
  // The box breaks lines at blanks only: a long path would make it as wide.
  std::size_t made = 0, run = 0;
  for (const wchar_t c : std::wstring_view(wide, length)) {
    run = c == L' ' || c == L'\n' ? 0 : run + 1;
    if (run > kLongestLine) {
      text[made++] = L'\n';
      run = 1;
    }
    text[made++] = c;
  }
  text[made] = L'\0';
  MessageBoxW(nullptr, text, L"TALMERK", MB_OK | MB_ICONERROR);
}

int main() {
  printable = PrintToTheConsole();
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
