#pragma once
// The window program's command line, and what the programs say on their
// standard output and error.
#include <string>
#include <string_view>
#include <vector>

// What the arguments after the program's name ask for: the viewer, in the
// current directory or in a game folder; the help or the version text; or
// nothing, for an argument that does not fit (the first one).
struct CommandLine {
  enum Kind { kRunHere, kRunIn, kHelp, kVersion, kUnexpected } kind;
  std::string argument;  // kRunIn: the game folder; kUnexpected: the argument
};
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// For a command line that does not run the viewer: writes the help, the
// version or the message, and gives the exit status.
int AnswerCommandLine(const CommandLine& line);

// Writes text to standard output; 0, or 1 with a message naming program if
// any of it could not be written.
int PrintText(const char* program, const char* text);

// text as it may stand in a one-line message: every control character (00h
// to 1Fh, 7Fh to 9Fh), a line break above all, is written as escapes of its
// bytes, in UTF-8 or as a byte of its own; other characters stay.
std::string Escaped(std::string_view text);
