// The fixed screen, the key loop, the key-code readout and slot selection.
#include <cstring>

#include "platform/screen.h"
#include "tests/session.h"

namespace {

using MainLoop = ScratchGame;

// The slot whose row shows the selection arrow "->"; 0 for none, -1 for several.
int MarkedSlot() {
  // Slot n sits in row n + 2, so slot 10 is read from row 12. A second arrow turns the result into
  // -1, and since -1 is non-zero too, a third keeps it there.
  int marked = 0;
  for (int slot = 1; slot <= 10; ++slot)
    if (Text(slot + 2, 58, 2) == "->") marked = marked ? -1 : slot;
  return marked;
}

TEST_F(MainLoop, FixedScreenAtStartUp) {
  Run("");
  // The version is joined on as a string literal, so the padding to the full 80 columns has to
  // follow its length.
  std::string title = "TALMERK -  utility which searches for hidden aliens in XCOM-2 combat. v" TALMERK_SHORT_VERSION;
  title.resize(80, ' ');
  EXPECT_EQ(Text(1, 1, 80), title);
  EXPECT_EQ(Text(2, 1, 80), std::string(79, '-') + " ");
  EXPECT_EQ(Text(13, 1, 80), std::string(79, '-') + " ");
  // The text ends at column 58. Columns 60 to 62, where the key code goes, must still be blank
  // because no key was given.
  EXPECT_EQ(Text(14, 1, 62),
            "Use \x19,  \x18,  \x1A,  \x1B, PgUp, PgDn, 0-9, D and ESC, now pressed    ");
  EXPECT_EQ(Text(16, 1, 8), "Legend: ");
  struct Item {
    int row;
    const char* text;
    int colour;
  } legend[] = {
      {17, "x - alien;       ", 4},  {18, "x - dead alien;  ", 1}, {19, "+ - live human;  ", 2},
      {20, "+ - dead human;  ", 14}, {21, "+ - civilian;    ", 8}, {22, "x - dead civilian; ", 7},
      {23, "x - unknown      ", 15},
  };
  for (const Item& item : legend) {
    SCOPED_TRACE(item.row);
    EXPECT_EQ(Text(item.row, 1, static_cast<int>(std::strlen(item.text))), item.text);
    // Only the sign in column 1 has the item's colour; the dash in column 3 is back to 15.
    EXPECT_EQ(CellColour(item.row, 1), item.colour);
    EXPECT_EQ(CellColour(item.row, 3), 15);
  }
  EXPECT_EQ(CellColour(1, 1), 15);
  EXPECT_EQ(CellColour(14, 5), 15);

  // Four frames sharing their inner edges, black inside.
  for (int x = 100; x <= 360; ++x) {
    EXPECT_EQ(Pixel(x, 70), 15);
    EXPECT_EQ(Pixel(x, 135), 15);
  }
  // The edges lie 65 pixels apart, so five vertical lines bound the four frames.
  for (const int x : {100, 165, 230, 295, 360})
    for (int y = 70; y <= 135; ++y) EXPECT_EQ(Pixel(x, y), 15);
  EXPECT_EQ(Pixel(101, 71), 0);
  EXPECT_EQ(Pixel(359, 134), 0);

  // The first pass: inspector readout 0, 0, 0 and slot 1 marked.
  EXPECT_EQ(Text(11, 25, 13), "0   0   0    ");
  EXPECT_EQ(MarkedSlot(), 1);
  EXPECT_EQ(Text(3, 58, 4), "->1 ");
  EXPECT_EQ(Text(12, 58, 4), "  10");
}

TEST_F(MainLoop, KeyCodeReadoutAlwaysFillsTwoColumns) {
  // The code is shown in hexadecimal. UP leaves "48", and ENTER, code D, must then show "D " and
  // not "D8": a one-digit code has to wipe the old second digit.
  struct Case {
    const char* keys;
    const char* shown;
  } cases[] = {
      {"UP", "48"},      {"PGDN", "51"},      {"D", "44"},  {"d", "64"},     {"0", "30"},
      {"UP ENTER", "D "}, {"SPACE", "20"},    {"a", "61"},  {"F11", "85"},   {"0x00 0x00", "0 "},
      {"TAB", "9 "},     {"F10", "44"},       {"HOME", "47"}, {"0xE0", "E0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Run(c.keys);
    EXPECT_EQ(Text(14, 60, 3), std::string(c.shown) + " ");
  }
}

TEST_F(MainLoop, IgnoredKeysChangeOnlyTheReadout) {
  WriteSlot(1, Record(10, 10, 0, 1, 2));
  Run("");
  std::vector<std::uint8_t> before = FinalScreenCopy();
  Run("SPACE a ENTER 0x00 0x3B z");
  std::vector<std::uint8_t> after = FinalScreenCopy();
  EXPECT_EQ(Text(14, 60, 2), "7A");  // z
  // Blanks the readout before comparing, as the run without keys shows none. With cells 8 pixels
  // wide and 14 high, row 14 covers y 182 to 195, and columns 60 and 61 cover x 472 to 487.
  for (int y = 13 * 14; y < 14 * 14; ++y)
    for (int x = 59 * 8; x < 61 * 8; ++x) after[static_cast<std::size_t>(y * kScreenWidth + x)] = 0;
  EXPECT_EQ(before, after);
}

TEST_F(MainLoop, LettersSharingACodeWithAnExtendedKeyActAsThatKey) {
  WriteSlot(2, Record(2, 2, 0, 0, 0));
  const char* pairs[][2] = {
      {"H", "UP"}, {"P", "DOWN"}, {"K", "LEFT"}, {"M", "RIGHT"}, {"I", "PGUP"}, {"Q", "PGDN"}, {"F10", "D"},
  };
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair[0]);
    Run(std::string("2 ") + pair[0] + " RIGHT");
    const std::vector<std::uint8_t> letter = FinalScreenCopy();
    const std::string letterReport = ReadFile("TALMERK!.TXT");
    // The first run's report must go, or it could pass for the second run's. Pairs that write none
    // compare "<missing>" with itself.
    std::remove(Path("TALMERK!.TXT").c_str());
    Run(std::string("2 ") + pair[1] + " RIGHT");
    EXPECT_EQ(letter, FinalScreenCopy());
    EXPECT_EQ(letterReport, ReadFile("TALMERK!.TXT"));
  }
}

// From slot 10 PGDN leads to 1, and from slot 1 PGUP leads to 10, so "1 PGUP PGUP" ends at 9. D
// and the arrow keys leave the selection alone.
TEST_F(MainLoop, SlotSelectionWrapsAround) {
  struct Case {
    const char* keys;
    int slot;
  } cases[] = {
      {"PGUP", 10}, {"PGDN", 2},     {"0", 10},       {"0 PGDN", 1}, {"1 PGUP PGUP", 9},
      {"5", 5},     {"5 5", 5},      {"9 PGDN", 10},  {"d", 1},      {"UP LEFT", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Run(c.keys);
    EXPECT_EQ(MarkedSlot(), c.slot);
    EXPECT_EQ(CellColour(c.slot + 2, 58), 14);
    EXPECT_EQ(CellColour(c.slot + 2, 60), 14);
  }
}

TEST_F(MainLoop, ReadoutTakesTheColourInForce) {
  // After the list is drawn with slot 10 selected, yellow stays in force.
  Run("0 a");
  EXPECT_EQ(CellColour(14, 60), 14);
  // Here the row of slot 10 is drawn after the marked one, and its colour is the one left for the
  // readout.
  Run("9 a");
  EXPECT_EQ(CellColour(14, 60), 15);
}

TEST_F(MainLoop, EscapeEndsTheRunAtOnce) {
  // The slot needs a file: without any slot folder D leaves no report anyway, and a missing one
  // would not show that ESC came first.
  WriteSlot(1, Record(5, 5, 0, 0, 0));
  Run("ESC d");
  EXPECT_EQ(ReadFile("TALMERK!.TXT"), "<missing>");
  Run("0x00 0x1B d");  // ESC's code after a 0 is ESC too
  EXPECT_EQ(ReadFile("TALMERK!.TXT"), "<missing>");
}

}  // namespace
