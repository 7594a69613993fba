#pragma once
// The window program's command line, and what the programs say on their
// standard output and error.
#include <cstdio>
#include <span>
#include <string_view>

// What the arguments after the program's name ask for: the viewer, in the
// current directory or in a game folder; the help or the version text; or
// nothing, for an argument that does not fit (the first one).
struct CommandLine {
  enum Kind { kRunHere, kRunIn, kHelp, kVersion, kUnexpected } kind;
  const char* argument;  // kRunIn: the game folder; kUnexpected: the argument
};
CommandLine ParseCommandLine(std::span<const char* const> arguments);

// For a command line that does not run the viewer: writes the help, the
// version or the message, and gives the exit status.
int AnswerCommandLine(const CommandLine& line);

// Writes text to standard output; 0, or 1 with a message naming program if
// any of it could not be written.
int PrintText(const char* program, const char* text);

// A byte as it may stand in a one-line message: a control character, a
// line break above all, as an escape (\x0A); the length of what stands in
// out.
int EscapeByte(unsigned char byte, char (&out)[4]);
// text so, written to stream.
void WriteEscaped(std::FILE* stream, std::string_view text);
