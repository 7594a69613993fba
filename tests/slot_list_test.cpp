// The save-slot list with the dates of the slots' files.
#include <filesystem>

#include "tests/session.h"
#include "viewer/viewer_parts.h"

namespace {

class SlotList : public ScratchGame {
 public:
  void Stamp(int slot, int year, int month, int day, int hour, int minute) {
    ASSERT_TRUE(SetModified(Path("GAME_" + std::to_string(slot) + "/TALMERK.DAT"), year, month, day, hour, minute, 31));
  }
};

std::string ListRow(int slot) { return Text(slot + 2, 58, 22); }

TEST_F(SlotList, NoFilesShowsNumbersAndTheMarker) {
  Run("");
  for (int slot = 1; slot <= 10; ++slot) {
    SCOPED_TRACE(slot);
    const std::string number = std::to_string(slot);
    EXPECT_EQ(ListRow(slot), std::string(slot == 1 ? "->" : "  ") + number + std::string(20 - number.size(), ' '));
    EXPECT_EQ(CellColour(slot + 2, 60), slot == 1 ? 14 : 15);
  }
}

TEST_F(SlotList, DatesOfTheSlotsFiles) {
  struct Case {
    int slot, year, month, day, hour, minute;
    const char* row;
  } cases[] = {
      {1, 1995, 6, 7, 14, 5, "  1  7-JUN-1995 14:5   "},
      {2, 1999, 3, 10, 10, 15, "->2  10-MAR-1999 10:15 "},
      {3, 2000, 1, 1, 0, 0, "  3  1-JAN-2000 0:0    "},
      {4, 2024, 12, 31, 9, 0, "  4  31-DEC-2024 9:0   "},
      {10, 2107, 11, 30, 23, 59, "  10 30-NOV-2107 23:59 "},
  };
  for (const Case& c : cases) {
    WriteSlot(c.slot, {});
    Stamp(c.slot, c.year, c.month, c.day, c.hour, c.minute);
  }
  std::filesystem::create_directories(Path("GAME_6/TALMERK.DAT"));  // present but not a file
  Run("2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(Text(c.slot + 2, 58, 23), c.row);
    EXPECT_EQ(CellColour(c.slot + 2, 63), 15);
  }
  EXPECT_EQ(Text(8, 58, 23), "  6                    ");
  EXPECT_EQ(CellColour(4, 58), 14);
}

TEST_F(SlotList, TheSelectedSlotIsMarkedWithoutAFile) {
  WriteSlot(1, {});
  Run("7");
  EXPECT_EQ(Text(9, 58, 5), "->7  ");
  EXPECT_EQ(Text(3, 58, 3), "  1");
}

TEST_F(SlotList, AChangedOrRemovedFileLeavesNoOldDate) {
  // Before the second key the date gets shorter; before the third key the
  // file is gone.
  struct Case {
    int keys;
    const char* row;
  } cases[] = {
      {1, "->1  10-MAR-1999 10:15"},
      {2, "->1  9-MAR-1999 9:5   "},
      {3, "->1                   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    WriteSlot(1, {});
    Stamp(1, 1999, 3, 10, 10, 15);
    Start();
    Hand("1");
    if (c.keys >= 2) {
      Stamp(1, 1999, 3, 9, 9, 5);
      Hand("1");
    }
    if (c.keys >= 3) {
      std::filesystem::remove(Path("GAME_1/TALMERK.DAT"));
      Hand("1");
    }
    End();
    EXPECT_EQ(Text(3, 58, 22), c.row);
  }
}

// A click on a slot's line, from its marker to the end of its date's
// column, selects that slot as its digit would: the cursor stays, no key code
// is shown. Beside and between the lines a click changes nothing.
TEST_F(SlotList, AClickOnASlotsLineSelectsThatSlot) {
  for (int slot = 1; slot <= 10; ++slot) WriteSlot(slot, {Record(10, slot, 0, 0, 0)});
  for (int slot = 1; slot <= 10; ++slot) {
    SCOPED_TRACE(slot);
    const int top = (slot + 1) * 14;
    for (const auto& [x, y] : {std::pair{456, top}, std::pair{631, top + 13}, std::pair{500, top + 7}}) {
      Run("RIGHT CLICK:" + std::to_string(x) + "," + std::to_string(y));
      EXPECT_EQ(Text(slot + 2, 58, 2), "->");
      EXPECT_EQ(Pixel(100 + slot, 80), 2);  // the slot's soldier on panel 0
      EXPECT_EQ(Text(11, 25, 4), "1   ");   // the cursor stayed on column 1
      EXPECT_EQ(Text(14, 60, 2), "4D");     // the right arrow's code, no other
    }
  }
  for (const auto& [x, y] : {std::pair{455, 50}, std::pair{632, 50}, std::pair{500, 27}, std::pair{500, 168},
                             std::pair{400, 100}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    Run("3 CLICK:" + std::to_string(x) + "," + std::to_string(y));
    EXPECT_EQ(Pixel(103, 80), 2);
    for (int slot = 1; slot <= 10; ++slot) EXPECT_EQ(Text(slot + 2, 58, 2), slot == 3 ? "->" : "  ");
  }
}

// The name lookup remembers what it found in a folder; a folder created,
// renamed or removed between two keys must show at the second key all the
// same, whatever the case of its name.
TEST_F(SlotList, AFolderChangedBetweenKeysIsSeenAtTheNextKey) {
  struct Case {
    const char* before;  // the slot's folder before the change, or null for none
    const char* after;   // renamed to this, or null for removed
    bool shownAfter;
  } cases[] = {
      {nullptr, "game_1", true},   // created
      {"game_1", "other", false},  // renamed away
      {"other", "Game_1", true},   // renamed to the slot's name
      {"game_1", "GAME_1", true},  // renamed to another case
      {"game_1", nullptr, false},  // removed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before ? c.before : "(none)") + " to " + (c.after ? c.after : "(none)"));
    for (const char* name : {"game_1", "Game_1", "GAME_1", "other"}) std::filesystem::remove_all(Path(name));
    if (c.before) std::filesystem::create_directory(Path(c.before));
    if (c.before) WriteFile(std::string(c.before) + "/talmerk.dat", Record(10, 10, 0, 0, 0));
    Start();
    Hand("1");
    if (!c.before) {
      std::filesystem::create_directory(Path(c.after));
      WriteFile(std::string(c.after) + "/talmerk.dat", Record(10, 10, 0, 0, 0));
    } else if (c.after) {
      std::filesystem::rename(Path(c.before), Path(c.after));
    } else {
      std::filesystem::remove_all(Path(c.before));
    }
    Hand("1");
    End();
    EXPECT_EQ(Text(3, 63, 1) != " ", c.shownAfter);
    EXPECT_EQ(Pixel(110, 80), c.shownAfter ? 2 : 0);  // the unit's marker, a live soldier
  }
}

TEST(SlotDateText, DamagedMonthsHaveNoName) {
  struct Case {
    StampRecord stamp;
    const char* text;
  } cases[] = {
      {{95, 0, 7, 14, 5, 0}, "7-1995 14:5      "},
      {{95, 13, 7, 14, 5, 0}, "7-1995 14:5      "},
      {{95, 15, 31, 31, 63, 0}, "31-1995 31:63    "},
      {{255, 5, 0, 0, 0, 0}, "0-MAY-2155 0:0   "},
  };
  for (const Case& c : cases) {
    char text[kTextCapacity];
    BuildSlotDateText(c.stamp, text);
    EXPECT_STREQ(text, c.text);
  }
}

}  // namespace
