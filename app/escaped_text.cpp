#include "app/escaped_text.h"

#include "app/command_line.h"

std::string Escaped(std::string_view text) {
  std::string line;
  while (!text.empty()) {
    char escaped[16];
    line.append(escaped, TakeEscaped(text, escaped));
  }
  return line;
}
