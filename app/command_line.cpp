#include "app/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>

namespace {

// The slot files' paths as the system writes them.
constexpr bool kBackslashes = std::filesystem::path::preferred_separator == '\\';

constexpr char kHelpText[] =
    "Usage: talmerk [GAME_DIR]\n"
    "       talmerk --help | --version\n"
    "\n"
    "Shows where every unit of a saved XCOM-2 combat stands, hidden aliens\n"
    "included. It looks in GAME_DIR, or else in the current directory: it reads\n";
constexpr const char* kSlotFiles = kBackslashes ? "GAME_1\\TALMERK.DAT to GAME_10\\TALMERK.DAT"
                                                : "GAME_1/TALMERK.DAT to GAME_10/TALMERK.DAT";
constexpr char kHelpTextEnd[] =
    " and writes its report to\n"
    "TALMERK!.TXT there. A folder dropped on the window is looked in next.\n"
    "\n"
    "Keys: 1-9 and 0 select slot 1 to 10, PgUp and PgDn the previous and next\n"
    "slot; the arrows move the inspection cursor; D writes the report; ESC quits.\n"
    "Alt+Enter switches between window and full screen; PrintScreen saves the\n"
    "picture in your pictures folder. A click on a cell puts the cursor there;\n"
    "a save the game writes is shown at once.\n";

struct Option {
  const char* name;
  CommandLine::Kind kind;
};
constexpr Option kOptions[] = {{"--help", CommandLine::kHelp}, {"--version", CommandLine::kVersion}};

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> arguments) {
  if (arguments.empty()) return {CommandLine::kRunHere, ""};
  const std::string_view first = arguments[0];
  // An argument that is no option is the game folder.
  CommandLine line{first.starts_with('-') ? CommandLine::kUnexpected : CommandLine::kRunIn, arguments[0]};
  for (const Option& option : kOptions)
    if (first == option.name) line = {option.kind, ""};
  if (line.kind != CommandLine::kUnexpected && arguments.size() > 1) return {CommandLine::kUnexpected, arguments[1]};
  return line;
}

int AnswerCommandLine(const CommandLine& line) {
  switch (line.kind) {
    case CommandLine::kHelp: {
      char help[sizeof kHelpText + sizeof kHelpTextEnd + 64];
      std::strcat(std::strcat(std::strcpy(help, kHelpText), kSlotFiles), kHelpTextEnd);
      return PrintText("talmerk", help);
    }
    case CommandLine::kVersion:
      return PrintText("talmerk", "talmerk " TALMERK_VERSION "\n");
    default:
      std::fputs("talmerk: unexpected argument '", stderr);
      WriteEscaped(stderr, line.argument);
      std::fputs("' (try 'talmerk --help')\n", stderr);
      return 2;
  }
}

int PrintText(const char* program, const char* text) {
  std::fputs(text, stdout);
  // Only the flush shows a full disk or a closed descriptor.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  const char* why = std::strerror(errno);
  for (const char* piece : {program, ": cannot write to standard output: ", why, "\n"}) std::fputs(piece, stderr);
  return 1;
}

int EscapeByte(unsigned char byte, char (&out)[4]) {
  out[0] = static_cast<char>(byte);
  if (byte >= 0x20 && byte != 0x7F) return 1;
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  out[0] = '\\';
  out[1] = 'x';
  out[2] = kHexDigits[byte >> 4];
  out[3] = kHexDigits[byte & 15];
  return 4;
}

void WriteEscaped(std::FILE* stream, std::string_view text) {
  for (const char c : text) {
    char escape[4];
    std::fwrite(escape, 1, static_cast<std::size_t>(EscapeByte(static_cast<unsigned char>(c), escape)), stream);
  }
}
