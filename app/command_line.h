#pragma once
// What the two programs say on their standard output and error.
#include <string>
#include <string_view>

// Writes text to standard output; false if any of it could not be written.
bool PrintText(const char* text);
// text as it may stand in a one-line message: control characters, a line
// break above all, are written as escapes.
std::string OneLine(std::string_view text);
