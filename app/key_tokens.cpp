#include "app/key_tokens.h"

#include <array>

namespace {

struct NamedKey {
  std::string_view name;
  bool extended;  // a 0 comes first, then code
  std::uint8_t code;
};

constexpr std::array kNamedKeys = {
    NamedKey{"ESC", false, 0x1B},  NamedKey{"ENTER", false, 0x0D}, NamedKey{"SPACE", false, 0x20},
    NamedKey{"TAB", false, 0x09},  NamedKey{"BKSP", false, 0x08},  NamedKey{"UP", true, 0x48},
    NamedKey{"DOWN", true, 0x50},  NamedKey{"LEFT", true, 0x4B},   NamedKey{"RIGHT", true, 0x4D},
    NamedKey{"PGUP", true, 0x49},  NamedKey{"PGDN", true, 0x51},   NamedKey{"HOME", true, 0x47},
    NamedKey{"END", true, 0x4F},   NamedKey{"INS", true, 0x52},    NamedKey{"DEL", true, 0x53},
    NamedKey{"F1", true, 0x3B},    NamedKey{"F2", true, 0x3C},     NamedKey{"F3", true, 0x3D},
    NamedKey{"F4", true, 0x3E},    NamedKey{"F5", true, 0x3F},     NamedKey{"F6", true, 0x40},
    NamedKey{"F7", true, 0x41},    NamedKey{"F8", true, 0x42},     NamedKey{"F9", true, 0x43},
    NamedKey{"F10", true, 0x44},   NamedKey{"F11", true, 0x85},    NamedKey{"F12", true, 0x86},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseToken(std::string_view token, std::vector<std::uint8_t>& keys) {
  if (token.size() == 1 && token[0] >= 0x21 && token[0] <= 0x7E) {
    keys.push_back(static_cast<std::uint8_t>(token[0]));
    return true;
  }
  if (token.size() == 4 && token[0] == '0' && token[1] == 'x' && HexDigit(token[2]) >= 0 &&
      HexDigit(token[3]) >= 0) {
    keys.push_back(static_cast<std::uint8_t>(HexDigit(token[2]) * 16 + HexDigit(token[3])));
    return true;
  }
  for (const NamedKey& key : kNamedKeys) {
    if (key.name != token) continue;
    if (key.extended) keys.push_back(0);
    keys.push_back(key.code);
    return true;
  }
  return false;
}

}  // namespace

bool ParseKeyTokens(std::string_view tokens, std::vector<std::uint8_t>& keys, std::string& badToken) {
  std::size_t at = 0;
  while (at < tokens.size()) {
    if (tokens[at] == ' ') {
      ++at;
      continue;
    }
    std::size_t end = tokens.find(' ', at);
    if (end == std::string_view::npos) end = tokens.size();
    const std::string_view token = tokens.substr(at, end - at);
    if (!ParseToken(token, keys)) {
      badToken = token;
      return false;
    }
    at = end;
  }
  return true;
}
