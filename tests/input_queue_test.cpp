// The input queue between the backends and the viewer: what goes in, what
// the viewer takes, and the slot it then shows.
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/pc_keys.h"
#include "tests/session.h"

namespace {

using InputQueue = ScratchGame;

// Pushes, one token each, "N*" before one for N of it: Khh a key byte,
// Ehh an extended key's scan code, Chh/w files with tags hh changed, w
// written last ("-" for none), R a restart.
void PushAll(const std::string& tokens) {
  std::istringstream in(tokens);
  for (std::string token; in >> token;) {
    int count = 1;
    if (const auto star = token.find('*'); star != std::string::npos) {
      count = std::stoi(token.substr(0, star));
      token = token.substr(star + 1);
    }
    for (int i = 0; i < count; ++i) {
      const auto hex = [&](std::size_t from) { return std::stoi(token.substr(from), nullptr, 16); };
      switch (token[0]) {
        case 'K':
          PushKey(static_cast<std::uint8_t>(hex(1)));
          break;
        case 'E':
          PushExtendedKey(static_cast<std::uint8_t>(hex(1)));
          break;
        case 'C': {
          const std::string written = token.substr(token.find('/') + 1);
          PushFilesChanged(static_cast<std::uint16_t>(hex(1)),
                           written == "-" ? kNothingWritten : static_cast<std::uint8_t>(std::stoi(written)));
          break;
        }
        case 'R':
          PushRestart();
          break;
        default:
          FAIL() << "bad token " << token;
      }
    }
  }
}

// The events taken, in the tokens above (an extended key as its two bytes).
std::string Described(const std::vector<InputEvent>& events) {
  std::ostringstream out;
  out << std::hex;
  for (const InputEvent& event : events) {
    if (out.tellp() > 0) out << ' ';
    switch (event.kind) {
      case InputEvent::kKey:
        out << 'K' << int{event.key};
        break;
      case InputEvent::kFilesChanged:
        out << 'C' << event.tags << '/';
        if (event.written == kNothingWritten)
          out << '-';
        else
          out << std::dec << int{event.written} << std::hex;
        break;
      case InputEvent::kRestart:
        out << 'R';
        break;
      case InputEvent::kClick:
        out << 'P';
        break;
    }
  }
  return out.str();
}

std::string Repeated(int count, const std::string& token) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? " " : "") + token;
  return text;
}

TEST_F(InputQueue, WhatGoesInIsWhatTheViewerTakes) {
  for (int slot = 1; slot <= 10; ++slot) WriteSlot(slot, Record(slot, slot, 0, 1, 1));
  struct Case {
    const char* what;
    std::string pushed, taken;
    int shownSlot;
  } cases[] = {
      {"a change without a writer keeps the slot written before", "C8/3 C20/-", "C28/3", 3},
      {"a save after a key stays after it", "C8/3 K35 C4/2", "C8/3 K35 C4/2", 2},
      // The 0 makes the save notice in between no key: slot 1 stays, the
      // up arrow moves the cursor.
      {"between a 0 and its scan code only keys count", "K0 C4/2 K48", "K0 C4/2 K48", 1},
      {"an extended key without room for both bytes is dropped whole", "63*K78 E48", Repeated(63, "K78"), 1},
      {"a full queue drops the newest key for a save", "30*E48 4*K78 C40/6 K78",
       Repeated(30, "K0 K48") + " " + Repeated(3, "K78") + " C40/6", 6},
      {"and an extended key as its two bytes", "32*E48 C80/7", Repeated(31, "K0 K48") + " C80/7", 7},
      {"with nothing of the user's to drop the save joins the newest changes", "C4/2 63*R C100/8",
       "C104/8 " + Repeated(63, "R"), 1},
      // A closed window or a signal while an arrow key is held through a
      // wait: the viewer leaves, slot 5 still shown.
      {"a full queue drops the newest key for ESC", "K35 31*E48 K78 K1B", "K35 " + Repeated(31, "K0 K48") + " K1b",
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearInput();
    PushAll(c.pushed);
    std::vector<InputEvent> taken;
    while (InputWaiting()) taken.push_back(TakeInput());
    EXPECT_EQ(Described(taken), c.taken);
    Start();
    Hand(taken);
    End();
    EXPECT_EQ(Text(c.shownSlot + 2, 58, 2), "->");
  }
}

}  // namespace
