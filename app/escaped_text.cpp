/*
 * Joins the pieces that ForEachEscaped hands out into one string.
 */
#include "app/escaped_text.h"

#include "app/command_line.h"

std::string Escaped(std::string_view text) {
  std::string line;
  ForEachEscaped(text, [&line](const char* piece, std::size_t length) { line.append(piece, length); });
  return line;
}
