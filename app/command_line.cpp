#include "app/command_line.h"

#include <cstdio>

bool PrintText(const char* text) {
  std::fputs(text, stdout);
  // Only the flush shows a full disk or a closed descriptor.
  return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

std::string OneLine(std::string_view text) {
  std::string line;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      line += c;
      continue;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    line += escape;
  }
  return line;
}
