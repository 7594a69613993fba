#include "app/escaped_text.h"

#include "app/command_line.h"

std::string Escaped(std::string_view text) {
  std::string line;
  for (const char c : text) {
    char escape[4];
    line.append(escape, static_cast<std::size_t>(EscapeByte(static_cast<unsigned char>(c), escape)));
  }
  return line;
}
