// libFuzzer target: what the window programs make of text from outside: the
// command line, a path named on it or dropped (narrow, and wide as Windows
// gives it), the kept game folder's settings file, and the escaped texts of
// their messages. A game folder is NUL-terminated within its room and has no
// "." part left; a kept folder is one absolute path without its line end; an
// escaped text holds no control character.
//
// Input: a byte choosing the parser (0 the command line, 1 a path, 2 a wide
// path, 3 the settings file; bit 2 the path names a folder), then the text:
// for the command line its arguments between NULs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/escaped_text.h"
#include "platform/window/game_folder.h"
#include "platform/window/kept_folder.h"

namespace {

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz_paths: %s\n", what);
  std::abort();
}

void CheckEscaped(std::string_view text) {
  for (const char c : Escaped(text)) Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "a control character left");
}

template <class Char>
void CheckFolder(const Char (&folder)[kFolderCapacity]) {
  std::size_t length = 0;
  while (length < kFolderCapacity && folder[length]) ++length;
  Check(length < kFolderCapacity, "a game folder without its NUL");
  const std::basic_string_view<Char> path(folder, length);
  for (std::size_t at = 0; at <= path.size();) {
    std::size_t end = path.find(static_cast<Char>(kPathSeparator), at);
    if (end == path.npos) end = path.size();
    Check(!(end - at == 1 && path[at] == '.' && path.size() > 1), "a '.' part left in a game folder");
    at = end + 1;
  }
}

}  // namespace

// A window backend's; here only the settings file's text is read.
bool SettingsFolder(char (&)[kFolderCapacity]) { return false; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool isFolder = data[0] & 4;
  // A path comes as a C string, on the command line or in a drop.
  const std::string_view path = text.substr(0, text.find('\0'));
  switch (data[0] & 3) {
    case 0: {
      std::vector<std::string> held;
      for (std::size_t at = 0; at <= text.size() && held.size() < 12;) {
        std::size_t end = text.find('\0', at);
        if (end == text.npos) end = text.size();
        held.emplace_back(text.substr(at, end - at));
        at = end + 1;
      }
      std::vector<const char*> arguments;
      for (const std::string& argument : held) arguments.push_back(argument.c_str());
      const CommandLine line = ParseCommandLine(arguments);
      if (line.kind == CommandLine::kRunIn || line.kind == CommandLine::kUnexpected) {
        Check(line.argument != nullptr, "no argument for what it names");
        CheckEscaped(line.argument);
      }
      break;
    }
    case 1: {
      static char folder[kFolderCapacity];
      if (GameFolderOf(path, isFolder, folder)) CheckFolder(folder);
      CheckEscaped(text);
      break;
    }
    case 2: {
      static std::wstring wide;
      wide.assign(text.size() / sizeof(wchar_t), L'\0');
      std::memcpy(wide.data(), text.data(), wide.size() * sizeof(wchar_t));
      wide.resize(wide.find(L'\0') == wide.npos ? wide.size() : wide.find(L'\0'));
      static wchar_t folder[kFolderCapacity];
      if (GameFolderOf(wide, isFolder, folder)) CheckFolder(folder);
      break;
    }
    default: {
      static char folder[kFolderCapacity];
      if (ParseKeptFolder(text, folder)) {
        Check(IsAbsolutePath(folder), "a kept folder that is not absolute");
        Check(std::strlen(folder) + 1 == text.size(), "a kept folder other than its line");
      }
      break;
    }
  }
  return 0;
}
