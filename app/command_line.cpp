/*
 * Turns the arguments into a CommandLine, answers the kinds that do not run the viewer, and
 * escapes text for one-line messages. Parsing only looks at the arguments and writes nothing; a
 * line with --serve in it goes to a parser of its own, except on Windows. The help and version
 * texts then go through PrintText to standard output, a complaint goes escaped to standard error.
 * A CommandLine holds a pointer to its argument, not a copy, so the arguments must outlive it.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "platform/window/fixed_text.h"
#include "platform/window/game_folder.h"
#include "platform/shared/utf8.h"

namespace {

// The slot files' paths come between the two, as the system writes them.
constexpr char kHelpStart[] =
    "Usage: talmerk [GAME_DIR]\n"
#ifndef _WIN32
    "       talmerk --serve [--lan] [--port N] [GAME_DIR]\n"
#endif
    "       talmerk -h | --help | --version\n"
    "\n"
    "Shows where every unit of a saved XCOM-2 combat stands, hidden aliens\n"
    "included. It looks in GAME_DIR, the game folder that holds the save folders\n"
    "GAME_1 to GAME_10 (a save folder or its TALMERK.DAT stands for the folder\n"
    "above it); without one in the current directory, or where that holds no\n"
    "save folders, in the game folder of the last run. It reads\n";
constexpr char kHelpEnd[] =
    ", and D writes the report\n"
    "TALMERK!.TXT into the game folder. A folder dropped on the window is looked\n"
    "in next.\n"
    "\n"
    "Keys: 1-9 and 0 select slot 1 to 10, PgUp and PgDn the previous and next\n"
    "slot; the arrows move the inspection cursor; D writes the report; ESC quits.\n"
    "Alt+Enter switches between window and full screen; PrintScreen saves the\n"
    "picture in your pictures folder. A click on a cell puts the cursor there,\n"
    "one on a slot's line selects the slot; a save the game writes is shown at\n"
    "once.\n"
#ifndef _WIN32
    "\n"
    "--serve shows the viewer live in the browser of a phone or tablet too: it\n"
    "prints an address with a secret in it, and its QR code. Only this computer\n"
    "can open it; with --lan every device on the network that is given the\n"
    "address can. --port N listens on port N (8642 without it). Without a display\n"
    "it serves without the window, until Ctrl+C.\n"
#endif
    ;

struct Option {
  const char* name;
  CommandLine::Kind kind;
};
// These count only as the sole argument. --serve is not among them because it combines with
// others.
constexpr Option kOptions[] = {
    {"--help", CommandLine::kHelp}, {"-h", CommandLine::kHelp}, {"--version", CommandLine::kVersion}};

}  // namespace

#ifndef _WIN32
namespace {

// A port number, 0 to 65535, in decimal digits alone.
bool ParsePort(std::string_view text, unsigned& port) {
  // Five digits make at most 99999, so the sum cannot overflow before the range check. "00080"
  // gives 80, "70000" fails only at the end, "+80" at its first character.
  if (text.empty() || text.size() > 5) return false;
  port = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return false;
    port = port * 10 + static_cast<unsigned>(digit - '0');
  }
  return port <= 65535;
}

// --serve [--lan] [--port N] [GAME_DIR], in any order.
CommandLine ParseServe(std::span<const char* const> arguments) {
  CommandLine line{CommandLine::kRunHere, ""};
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    unsigned port = 0;
    if (argument == "--serve") {
      line.serve = true;
    } else if (argument == "--lan") {
      line.lan = true;
    } else if (argument == "--port" && i + 1 < arguments.size() && ParsePort(arguments[i + 1], port)) {
      line.port = static_cast<std::uint16_t>(port);
      // Steps over the number, which would otherwise be taken for the game folder.
      ++i;
    } else if (!argument.starts_with('-') && line.kind == CommandLine::kRunHere) {
      // The kind also marks whether a folder was seen: a second one no longer finds kRunHere and
      // is reported. The whole line is replaced, so the options read so far are carried over.
      line = {CommandLine::kRunIn, arguments[i], line.serve, line.lan, line.port};
    } else {
      // A --port with a missing or bad number lands here too and is itself the argument named:
      // "--port 70000" complains of --port.
      return {CommandLine::kUnexpected, arguments[i]};
    }
  }
  return line;
}

}  // namespace
#endif

CommandLine ParseCommandLine(std::span<const char* const> arguments) {
  if (arguments.empty()) return {CommandLine::kRunHere, ""};
#ifndef _WIN32
  // Looked for in every place, since it may follow the folder: "DIR --serve" is a serve line.
  // "--help --serve" is one as well, and there --help is unexpected.
  for (const std::string_view argument : arguments)
    if (argument == "--serve") return ParseServe(arguments);
#endif
  const std::string_view first = arguments[0];
  // An argument that is no option is the game folder.
  CommandLine line{first.starts_with('-') ? CommandLine::kUnexpected : CommandLine::kRunIn, arguments[0]};
  for (const Option& option : kOptions)
    if (first == option.name) line = {option.kind, ""};
  // A bad first argument is named before a surplus second: "-x y" reports -x, while "--help y" and
  // "a y" report y.
  if (line.kind != CommandLine::kUnexpected && arguments.size() > 1) return {CommandLine::kUnexpected, arguments[1]};
  return line;
}

int AnswerCommandLine(const CommandLine& line) {
  switch (line.kind) {
    case CommandLine::kHelp: {
      // The 64 is room for what stands between the two texts: 39 characters and two separators.
      FixedText<char, sizeof kHelpStart + sizeof kHelpEnd + 64> help;
      help << kHelpStart << "GAME_1" << kPathSeparator << "TALMERK.DAT to GAME_10" << kPathSeparator << "TALMERK.DAT"
           << kHelpEnd;
      return PrintText("talmerk", help.text);
    }
    case CommandLine::kVersion:
      return PrintText("talmerk", "talmerk " TALMERK_VERSION "\n");
    default:
      // Written piece by piece, with no buffer that a long argument could overrun. Status 2 tells
      // a wrong command line from the 1 of a failed write.
      std::fputs("talmerk: unexpected argument '", stderr);
      ForEachEscaped(line.argument,
                     [](const char* piece, std::size_t length) { std::fwrite(piece, 1, length, stderr); });
      std::fputs("' (try 'talmerk --help')\n", stderr);
      return 2;
  }
}

int PrintText(const char* program, const char* text) {
  std::fputs(text, stdout);
  // Only the flush shows a full disk or a closed descriptor.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  // Taken before the message is written, as those writes may change errno.
  const char* why = std::strerror(errno);
  for (const char* piece : {program, ": cannot write to standard output: ", why, "\n"}) std::fputs(piece, stderr);
  return 1;
}

namespace {
struct CharacterRange {
  char32_t first, last;
};
// The C0 and C1 controls, and the characters that move or reorder what a
// terminal shows after them: the bidirectional marks, embeddings, overrides
// and isolates, the line and paragraph separators.
constexpr CharacterRange kEscapedCharacters[] = {
    {0x00, 0x1F}, {0x7F, 0x9F}, {0x061C, 0x061C}, {0x200E, 0x200F}, {0x2028, 0x202E}, {0x2066, 0x2069},
};
}  // namespace

// text must not be empty, which ForEachEscaped's loop sees to. The longest result is a sequence of
// four bytes at four characters each, just the 16 of out; no null ends it, so the returned length
// is needed.
std::size_t TakeEscaped(std::string_view& text, char (&out)[16]) {
  char32_t character = 0;
  std::size_t length = DecodeUtf8(text, character);
  // A byte of no UTF-8 sequence stands for itself: a terminal of another
  // character set takes 80h to 9Fh for controls too.
  if (length == 0) {
    // One byte is used up even here, or the caller's loop would not end. 9Bh alone becomes \x9B;
    // FFh is in no range and is copied.
    length = 1;
    character = static_cast<unsigned char>(text[0]);
  }
  std::size_t made = 0;
  if (std::ranges::any_of(kEscapedCharacters,
                          [character](const CharacterRange& range) { return character >= range.first && character <= range.last; })) {
    constexpr char kHexDigits[] = "0123456789ABCDEF";
    // The bytes are escaped, not the code point: U+202E comes out as \xE2\x80\xAE, 12 characters.
    for (const char c : std::string_view(text.data(), length)) {
      const auto byte = static_cast<unsigned char>(c);
      for (const char e : {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 15]}) out[made++] = e;
    }
  } else {
    std::memcpy(out, text.data(), length);
    made = length;
  }
  text.remove_prefix(length);
  return made;
}
