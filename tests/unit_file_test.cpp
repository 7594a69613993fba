// Unit-position files, the unit table, display classes and unit markers.
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "tests/session.h"
#include "viewer/viewer_parts.h"

namespace {

using UnitFile = ScratchGame;

// Of the six records the three with a zero row or column are dropped, and the other three keep
// their order in the table and the report. The report prints the column before the row, so row 3,
// column 4 reads as 4 and then 3.
TEST_F(UnitFile, KeepsRecordsWithRowAndColumnInFileOrder) {
  WriteSlot(1, Record(0, 5, 0, 1, 2) + Record(5, 0, 0, 1, 2) + Record(3, 4, 0, 0, 0) +
                   Record(0, 0, 0, 0, 0) + Record(9, 8, 2, 1, 8) + Record(3, 4, 0, 2, 3));
  Run("d");
  ASSERT_EQ(unitTable.count, 3);
  EXPECT_EQ(unitTable.entries[0].row, 3);
  EXPECT_EQ(unitTable.entries[0].column, 4);
  EXPECT_EQ(unitTable.entries[1].row, 9);
  EXPECT_EQ(unitTable.entries[1].level, 2);
  EXPECT_EQ(unitTable.entries[2].side, 2);
  EXPECT_EQ(ReadFile("TALMERK!.TXT"),
            "  4  3  0 MAN(  0) ->   2 - live soldier\r\n"
            "  8  9  2 FOE(  8) ->   9 - sleeping alien\r\n"
            "  4  3  0 CIV(  3) ->   7 - dead civilian\r\n");
  // An all-zero record but for row and column is a live soldier: a green plus.
  EXPECT_EQ(Pixel(104, 72), 2);
  EXPECT_EQ(Pixel(104, 73), 7);  // the civilian's cross came later on the same cell
  // Five pixels for the alien, five for the civilian and four for the soldier, whose centre the
  // civilian has painted over.
  EXPECT_EQ(PanelPixelsNotBlack(), 5 + 5 + 4);
}

// Each rule of the class table, at its edges: the class in the report line
// and the colour of the marker's centre.
TEST_F(UnitFile, EachSideAndStatusGivesItsClass) {
  // The expected class is also the expected colour, so one number checks both the report and the
  // marker.
  struct Case {
    int side, status, unitClass;
  } cases[] = {
      {0, 0, 2},   {0, 3, 2},    {0, 63, 2},   {0, 135, 2},  {0, 53, 2},  {0, 2, 14},  {0, 28, 14},
      {0, 1, 15},  {0, 5, 15},   {0, 134, 15}, {0, 255, 15}, {1, 0, 1},   {1, 56, 1},  {1, 129, 1},
      {1, 1, 9},   {1, 8, 9},    {1, 2, 4},    {1, 67, 4},   {1, 34, 4},  {1, 10, 12}, {1, 5, 15},
      {1, 9, 15},  {1, 255, 15}, {2, 0, 7},    {2, 3, 7},    {2, 2, 8},   {2, 1, 15},  {2, 8, 15},
      {3, 0, 15},  {3, 2, 15},   {255, 0, 15}, {4, 8, 15},
  };
  // Case i on its own cell: row 2 + 3 (i / 16), column 2 + 3 (i % 16).
  std::vector<std::uint8_t> bytes;
  for (int i = 0; const Case& c : cases) {
    // Markers are three pixels wide and high, so cells three apart never overlap. Case 17 lands on
    // row 5, column 5, with its centre at pixel x 105, y 75.
    bytes = bytes + Record(2 + 3 * (i / 16), 2 + 3 * (i % 16), 0, c.side, c.status);
    ++i;
  }
  WriteSlot(1, bytes);
  Run("d");
  std::istringstream report(ReadFile("TALMERK!.TXT"));
  for (int i = 0; const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.side << "/" << c.status);
    std::string line;
    // Report lines come in file order, so line i belongs to case i; a report that is too short
    // stops the test here.
    ASSERT_TRUE(std::getline(report, line));
    const std::size_t arrow = line.find(" -> ");
    ASSERT_NE(arrow, std::string::npos);
    // The class is the three characters after the four of the arrow; stoi skips the blanks that
    // pad it.
    EXPECT_EQ(std::stoi(line.substr(arrow + 4, 3)), c.unitClass);
    EXPECT_EQ(Pixel(100 + 2 + 3 * (i % 16), 70 + 2 + 3 * (i / 16)), c.unitClass);
    ++i;
  }
}

TEST_F(UnitFile, MarkerShapesAndPlaces) {
  struct Pixel5 {
    int x, y, colour;
  };
  // A marker's centre is at x = 100 + 65 * level + column and y = 70 + row, so row 64, column 64
  // on level 3 gives 359, 134. Markers may paint over the white frame and are not clipped to their
  // panel, as row 200 shows. Black or white entries in the lists are neighbours the marker must
  // leave alone, except for the unknown soldier, who is white himself.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> record;
    std::vector<Pixel5> pixels;
  } cases[] = {
      {"soldier on the first cell", Record(1, 1, 0, 0, 0),
       {{101, 71, 2}, {100, 71, 2}, {102, 71, 2}, {101, 70, 2}, {101, 72, 2}, {100, 70, 15}, {102, 72, 0}}},
      {"alien on the last cell", Record(64, 64, 3, 1, 2),
       {{359, 134, 4}, {358, 133, 4}, {360, 135, 4}, {358, 135, 4}, {360, 133, 4}, {359, 135, 15}, {360, 134, 15}}},
      {"soldier on the shared frame", Record(10, 64, 1, 0, 0), {{229, 80, 2}, {230, 80, 2}, {230, 79, 15}}},
      {"civilian is a cross", Record(30, 30, 2, 2, 2),
       {{260, 100, 8}, {259, 99, 8}, {261, 101, 8}, {259, 101, 8}, {261, 99, 8}, {260, 99, 0}}},
      {"below the panels", Record(200, 50, 0, 1, 2), {{150, 270, 4}, {149, 269, 4}, {151, 271, 4}}},
      {"unknown soldier is a white plus", Record(5, 5, 0, 0, 1), {{105, 75, 15}, {105, 74, 15}, {104, 74, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file is replaced for each case, and the new run starts without the previous marker. No
    // key is needed, as slot 1 is selected from the start.
    WriteSlot(1, c.record);
    Run("");
    for (const Pixel5& p : c.pixels) EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
  }
}

// The screen but for the slot list and the inspector, which show the file.
std::vector<std::uint8_t> ScreenLeftOfTheLists() {
  std::vector<std::uint8_t> screen = FinalScreenCopy();
  // Rows before y are already cut to 392 pixels, so row y begins at y * 392 and its last 248
  // pixels go. This holds for a screen of 640 by 350.
  for (int y = 0; y < 350; ++y) screen.erase(screen.begin() + y * 392 + 392, screen.begin() + y * 392 + 640);
  return screen;
}

// Level 9, column 5 would be at x 690. Written without a bounds check it would wrap to x 50 of the
// next row, inside the part compared here. The units are still kept in the table.
TEST_F(UnitFile, LevelsBeyondTheScreenDrawNothing) {
  WriteSlot(1, {});
  Run("");
  const std::vector<std::uint8_t> empty = ScreenLeftOfTheLists();
  WriteSlot(1, Record(5, 5, 9, 1, 2) + Record(40, 200, 8, 0, 0));
  Run("");
  EXPECT_EQ(ScreenLeftOfTheLists(), empty);
  EXPECT_EQ(unitTable.count, 2);
}

// A plus and a cross share only their centre, so the soldier's four arms stay green around the
// alien's red diagonals.
TEST_F(UnitFile, TwoUnitsOnOneCellTheLaterWinsTheSharedPixels) {
  WriteSlot(1, Record(20, 20, 0, 0, 0) + Record(20, 20, 0, 1, 2));
  Run("");
  EXPECT_EQ(Pixel(120, 90), 4);  // centre: the alien's
  for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) EXPECT_EQ(Pixel(120 + dx, 90 + dy), 2);
  for (const auto& [dx, dy] : {std::pair{-1, -1}, {1, 1}, {-1, 1}, {1, -1}}) EXPECT_EQ(Pixel(120 + dx, 90 + dy), 4);
}

// The first run shows that the inspector does list a unit at this cursor position; without it the
// blank text after the change to slot 2 would prove nothing.
TEST_F(UnitFile, AMissingSlotAfterOneWithUnitsEmptiesPanelsAndTable) {
  WriteSlot(1, Record(20, 20, 0, 1, 2) + Record(1, 1, 0, 0, 0));
  Run("RIGHT DOWN");  // the cursor on the first unit: it is listed
  EXPECT_EQ(Text(6, 50, 4), "0/0 ");
  Run("RIGHT DOWN 2");
  // The table is global and outlives the run, so a count left over from slot 1 would show here.
  EXPECT_EQ(unitTable.count, 0);
  EXPECT_EQ(PanelPixelsNotBlack(), 0);
  EXPECT_EQ(Text(5, 50, 4), "    ");  // the inspector lists nothing
  EXPECT_EQ(Text(6, 50, 4), "    ");
}

TEST_F(UnitFile, UnitsBeyondTheTablesCapacityAreStillReportedAndDrawn) {
  std::vector<std::uint8_t> bytes;
  // Fills columns 1 to 17 of the first panel, sixty rows to a column, so that no two units share a
  // cell.
  for (int i = 0; i < 1004; ++i) bytes = bytes + Record(1 + i % 60, 1 + i / 60, 0, 1, 2);
  bytes = bytes + Record(50, 50, 3, 0, 0);  // number 1005
  WriteSlot(1, bytes);
  Run("d");
  EXPECT_EQ(unitTable.count, 1000);
  // The last entry kept is the thousandth record, row 40; later ones do not replace it.
  EXPECT_EQ(unitTable.entries[999].row, 1 + 999 % 60);
  const std::string report = ReadFile("TALMERK!.TXT");
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1005);
  // A line for a live soldier is 42 characters long with its CR and LF, so this is the whole last
  // line, for unit 1005.
  EXPECT_EQ(report.substr(report.size() - 42), " 50 50  3 MAN(  0) ->   2 - live soldier\r\n");
  // The centre of the last unit's marker: 195 is three panels of 65, and 120 is 70 plus row 50.
  EXPECT_EQ(Pixel(100 + 195 + 50, 120), 2);
}

}  // namespace
