#include "app/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/utf8.h"

namespace {

std::string HelpText() {
  // The slot files' paths as the system writes them.
  const std::string slotFile = std::string(1, static_cast<char>(std::filesystem::path::preferred_separator)) +
                               "TALMERK.DAT";
  return "Usage: talmerk [GAME_DIR]\n"
         "       talmerk -h | --help | --version\n"
         "\n"
         "Shows where every unit of a saved XCOM-2 combat stands, hidden aliens\n"
         "included. It looks in GAME_DIR, the game folder that holds the save folders\n"
         "GAME_1 to GAME_10 (a save folder or its TALMERK.DAT stands for the folder\n"
         "above it); without one in the current directory, or where that holds no\n"
         "save folders, in the game folder of the last run. It reads\n"
         "GAME_1" + slotFile + " to GAME_10" + slotFile + ", and D writes the report\n"
         "TALMERK!.TXT into the game folder. A folder dropped on the window is looked\n"
         "in next.\n"
         "\n"
         "Keys: 1-9 and 0 select slot 1 to 10, PgUp and PgDn the previous and next\n"
         "slot; the arrows move the inspection cursor; D writes the report; ESC quits.\n"
         "Alt+Enter switches between window and full screen; PrintScreen saves the\n"
         "picture in your pictures folder. A click on a cell puts the cursor there;\n"
         "a save the game writes is shown at once.\n";
}

struct Option {
  const char* name;
  CommandLine::Kind kind;
};
constexpr Option kOptions[] = {
    {"--help", CommandLine::kHelp}, {"-h", CommandLine::kHelp}, {"--version", CommandLine::kVersion}};

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return {CommandLine::kRunHere, ""};
  const std::string& first = arguments[0];
  // An argument that is no option is the game folder.
  CommandLine line{first.starts_with('-') ? CommandLine::kUnexpected : CommandLine::kRunIn, first};
  for (const Option& option : kOptions)
    if (first == option.name) line = {option.kind, ""};
  if (line.kind != CommandLine::kUnexpected && arguments.size() > 1) return {CommandLine::kUnexpected, arguments[1]};
  return line;
}

int AnswerCommandLine(const CommandLine& line) {
  switch (line.kind) {
    case CommandLine::kHelp:
      return PrintText("talmerk", HelpText().c_str());
    case CommandLine::kVersion:
      return PrintText("talmerk", "talmerk " TALMERK_VERSION "\n");
    default:
      std::fprintf(stderr, "talmerk: unexpected argument '%s' (try 'talmerk --help')\n",
                   Escaped(line.argument).c_str());
      return 2;
  }
}

int PrintText(const char* program, const char* text) {
  std::fputs(text, stdout);
  // Only the flush shows a full disk or a closed descriptor.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program, std::strerror(errno));
  return 1;
}

std::string Escaped(std::string_view text) {
  std::string line;
  while (!text.empty()) {
    char32_t character = 0;
    std::size_t length = DecodeUtf8(text, character);
    // A byte of no UTF-8 sequence stands for itself: a terminal of another
    // character set takes 80h to 9Fh for controls too.
    if (length == 0) {
      length = 1;
      character = static_cast<unsigned char>(text[0]);
    }
    if (character < 0x20 || (character >= 0x7F && character <= 0x9F)) {
      for (const char c : text.substr(0, length)) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
        line += escape;
      }
    } else {
      line += text.substr(0, length);
    }
    text.remove_prefix(length);
  }
  return line;
}
