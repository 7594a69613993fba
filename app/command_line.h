#pragma once
// The window program's command line, and what the programs say on their
// standard output and error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

inline constexpr std::uint16_t kDefaultServePort = 8642;

// What the arguments after the program's name ask for: the viewer, in the
// current directory or in a game folder; the help or the version text; or
// nothing, for an argument that does not fit (the first one). On Linux the
// viewer may also be served to the browsers of phones (--serve, with --lan
// and --port N).
struct CommandLine {
  enum Kind { kRunHere, kRunIn, kHelp, kVersion, kUnexpected } kind;
  const char* argument;  // kRunIn: the game folder; kUnexpected: the argument
  bool serve = false;
  bool lan = false;      // every interface, not 127.0.0.1 alone
  std::uint16_t port = kDefaultServePort;  // 0: any free one
};
CommandLine ParseCommandLine(std::span<const char* const> arguments);

// For a command line that does not run the viewer: writes the help, the
// version or the message, and gives the exit status.
int AnswerCommandLine(const CommandLine& line);

// Writes text to standard output for program; 0, or 1 with a message when
// any of it could not be written.
int PrintText(const char* program, const char* text);

// Texts as they may stand in a one-line message: every control character
// (00h to 1Fh, 7Fh to 9Fh), a line break above all, and every character that
// reorders or breaks the line (U+202E, U+2028 and their kind) is written as
// escapes of its bytes (\x0A), in UTF-8 or as a byte of its own; other
// characters stay.
// The first character of text so, taken off it: its length in out.
std::size_t TakeEscaped(std::string_view& text, char (&out)[16]);
// text so, handed to put(characters, length) a character at a time.
template <class Put>
void ForEachEscaped(std::string_view text, Put put) {
  while (!text.empty()) {
    char escaped[16];
    const std::size_t length = TakeEscaped(text, escaped);
    put(escaped, length);
  }
}
