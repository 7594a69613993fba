/*
 * Turns the text of a script into input events. ParseKeyTokens cuts it at separators and passes
 * each token to ParseToken, which tries single characters, hexadecimal codes, file changes, clicks
 * and key names in that order. Names must match exactly, in upper case. The first bad token stops
 * the parse, and the events of the tokens before it stay in the vector.
 */
#include "app/key_tokens.h"

#include <array>
#include <charconv>

#include "platform/pc_keys.h"

namespace {

struct NamedKey {
  std::string_view name;
  bool extended;  // a 0 comes first, then code
  std::uint8_t code;
};

constexpr std::array kNamedKeys = {
    NamedKey{"ESC", false, pc::kEscape},  NamedKey{"ENTER", false, pc::kEnter},
    NamedKey{"SPACE", false, pc::kSpace}, NamedKey{"TAB", false, pc::kTab},
    NamedKey{"BKSP", false, pc::kBackspace}, NamedKey{"UP", true, pc::kUp},
    NamedKey{"DOWN", true, pc::kDown},    NamedKey{"LEFT", true, pc::kLeft},
    NamedKey{"RIGHT", true, pc::kRight},  NamedKey{"PGUP", true, pc::kPageUp},
    NamedKey{"PGDN", true, pc::kPageDown}, NamedKey{"HOME", true, pc::kHome},
    NamedKey{"END", true, pc::kEnd},      NamedKey{"INS", true, pc::kInsert},
    NamedKey{"DEL", true, pc::kDelete},   NamedKey{"F1", true, pc::kF1},
    NamedKey{"F2", true, pc::kF2},        NamedKey{"F3", true, pc::kF3},
    NamedKey{"F4", true, pc::kF4},        NamedKey{"F5", true, pc::kF5},
    NamedKey{"F6", true, pc::kF6},        NamedKey{"F7", true, pc::kF7},
    NamedKey{"F8", true, pc::kF8},        NamedKey{"F9", true, pc::kF9},
    NamedKey{"F10", true, pc::kF10},      NamedKey{"F11", true, pc::kF11},
    NamedKey{"F12", true, pc::kF12},
};

// One bit per slot number from 0 to 15, as CHANGED:N sets them singly.
constexpr std::uint16_t kEverySlot = 0xFFFF;

InputEvent Key(std::uint8_t code) { return {InputEvent::kKey, code, 0, 0, 0}; }

// A decimal number that is all of text and at most limit.
bool Number(std::string_view text, int limit, int& value) {
  const char* end = text.data() + text.size();
  const auto [next, error] = std::from_chars(text.data(), end, value);
  // from_chars stops quietly at the first character that does not fit, so "12x" is caught only by
  // next == end. It also accepts a minus sign, hence the lower bound. Empty text gives an error.
  return error == std::errc() && next == end && value >= 0 && value <= limit;
}

bool ParseToken(std::string_view token, std::vector<InputEvent>& events) {
  // Digits are keys here: "5" is the key 5. A blank separates tokens, so that key needs the name
  // SPACE.
  if (token.size() == 1 && token[0] >= 0x21 && token[0] <= 0x7E) {
    events.push_back(Key(static_cast<std::uint8_t>(token[0])));
    return true;
  }
  unsigned byte;
  // Exactly two hexadecimal digits: 0x1B gives code 27, while 0x9 and 0x1G match nothing below
  // either and are refused.
  if (token.size() == 4 && token.starts_with("0x") &&
      std::from_chars(token.data() + 2, token.data() + 4, byte, 16).ptr == token.data() + 4) {
    events.push_back(Key(static_cast<std::uint8_t>(byte)));
    return true;
  }
  int value;
  // Every file changed, none of them written, as when the system lost count
  // of its changes; or slot N's file written, as the game saves.
  if (token == "CHANGED") {
    events.push_back({InputEvent::kFilesChanged, 0, 0, 0, kEverySlot, kNothingWritten});
    return true;
  }
  if (token.starts_with("CHANGED:")) {
    // The limit keeps the shifted bit inside the 16-bit mask: CHANGED:3 gives mask 0008h and
    // written slot 3.
    if (!Number(token.substr(8), 15, value)) return false;
    events.push_back({InputEvent::kFilesChanged, 0, 0, 0, static_cast<std::uint16_t>(1u << value),
                      static_cast<std::uint8_t>(value)});
    return true;
  }
  if (token.starts_with("CLICK:")) {
    const std::string_view place = token.substr(6);
    const std::size_t comma = place.find(',');
    int x, y;
    // The comma test has to come first: npos + 1 wraps to 0, so CLICK:5 would otherwise pass as
    // 5,5. A second comma stays in the y part and fails in Number.
    if (comma == std::string_view::npos || !Number(place.substr(0, comma), kScreenWidth - 1, x) ||
        !Number(place.substr(comma + 1), kScreenHeight - 1, y))
      return false;
    events.push_back({InputEvent::kClick, 0, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0});
    return true;
  }
  for (const NamedKey& key : kNamedKeys) {
    if (key.name != token) continue;
    // The 0 must go in ahead of the code, so a key such as UP adds two events.
    if (key.extended) events.push_back(Key(pc::kExtended));
    events.push_back(Key(key.code));
    return true;
  }
  return false;
}

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

bool ParseKeyTokens(std::string_view tokens, std::vector<InputEvent>& events, std::string& badToken) {
  std::size_t at = 0;
  while (at < tokens.size()) {
    if (IsSeparator(tokens[at])) {
      ++at;
      continue;
    }
    // The character at this position is no separator, so the token has at least one character and
    // the outer loop moves on.
    std::size_t end = at;
    while (end < tokens.size() && !IsSeparator(tokens[end])) ++end;
    const std::string_view token = tokens.substr(at, end - at);
    if (!ParseToken(token, events)) {
      badToken = token;
      return false;
    }
    at = end;
  }
  return true;
}
