// The inspection cursor, its markers, and the cell inspector.
#include "tests/session.h"

namespace {

using CursorInspector = ScratchGame;

std::string Repeat(const char* token, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += std::string(token) + " ";
  return keys;
}

// Screen x of the column markers, or -1 if the upper shaft is not drawn whole.
int ColumnMarkerX() {
  int found = -1;
  for (int x = 95; x <= 365; ++x) {
    bool shaft = true;
    for (int y = 60; y <= 69; ++y) shaft = shaft && Pixel(x, y) == 14;
    if (shaft) found = found == -1 ? x : -2;
  }
  return found;
}

int RowMarkerY() {
  int found = -1;
  for (int y = 65; y <= 140; ++y) {
    bool shafts = true;
    for (int x = 361; x <= 371; ++x) shafts = shafts && Pixel(x, y) == 14;
    for (int x = 89; x <= 99; ++x) shafts = shafts && Pixel(x, y) == 14;
    if (shafts) found = found == -1 ? y : -2;
  }
  return found;
}

TEST_F(CursorInspector, WrapsAtPanelEdgesAndRowEnds) {
  struct Case {
    std::string keys;
    const char* readout;  // x, y, level
    int markerX, markerY;
  } cases[] = {
      {"", "0   0   0    ", 101, 71},
      {Repeat("RIGHT", 63), "63  0   0    ", 164, 71},
      {Repeat("RIGHT", 64), "0   0   1    ", 166, 71},
      {Repeat("RIGHT", 64) + "LEFT", "63  0   0    ", 164, 71},
      {Repeat("RIGHT", 127), "63  0   1    ", 229, 71},
      {Repeat("RIGHT", 128), "0   0   2    ", 231, 71},
      {Repeat("RIGHT", 192), "0   0   3    ", 296, 71},
      {Repeat("RIGHT", 255), "63  0   3    ", 359, 71},
      {Repeat("RIGHT", 256), "0   0   0    ", 101, 71},
      {"LEFT", "63  0   3    ", 359, 71},
      {"LEFT LEFT", "62  0   3    ", 358, 71},
      {"UP", "0   63  0    ", 101, 134},
      {Repeat("DOWN", 63), "0   63  0    ", 101, 134},
      {Repeat("DOWN", 64), "0   0   0    ", 101, 71},
      {"UP DOWN", "0   0   0    ", 101, 71},
      {"LEFT UP 3", "63  63  3    ", 359, 134},  // a digit keeps the cursor
      {"LEFT UP PGDN", "0   0   0    ", 101, 71},
      {"RIGHT DOWN PGUP", "0   0   0    ", 101, 71},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Run(c.keys);
    EXPECT_EQ(Text(11, 25, 13), c.readout);
    EXPECT_EQ(ColumnMarkerX(), c.markerX);
    EXPECT_EQ(RowMarkerY(), c.markerY);
  }
}

TEST_F(CursorInspector, MarkerPixelsAtTheFirstAndLastCell) {
  struct Arrow {
    int x, y;
  };
  // Pixels on the shafts and heads of the four cursor arrows at the first cell.
  const Arrow first[] = {{362, 70}, {364, 68}, {362, 72}, {364, 74}, {98, 70}, {96, 68}, {98, 72}, {96, 74},
                         {100, 68}, {98, 66}, {102, 68}, {104, 66}, {100, 137}, {98, 139}, {102, 137}, {104, 139},
                         {101, 145}, {371, 71}, {89, 71}};
  Run("");
  for (const Arrow& p : first) EXPECT_EQ(Pixel(p.x, p.y), 14) << p.x << "," << p.y;
  EXPECT_EQ(Pixel(101, 146), 0);
  EXPECT_EQ(Pixel(372, 71), 0);
  EXPECT_EQ(Pixel(88, 71), 0);

  Run("LEFT UP");
  for (const Arrow& p : first) EXPECT_EQ(Pixel(p.x, p.y), 0) << p.x << "," << p.y;  // erased
  const Arrow last[] = {{361, 134}, {364, 131}, {364, 137}, {99, 134}, {96, 131}, {96, 137},
                        {359, 69}, {356, 66}, {362, 66}, {359, 136}, {356, 139}, {362, 139}, {359, 145}};
  for (const Arrow& p : last) EXPECT_EQ(Pixel(p.x, p.y), 14) << p.x << "," << p.y;
}

TEST_F(CursorInspector, ReadoutCoversTheLowerShaftAfterAnArrow) {
  // Level 1, x 26: the markers stand at screen x 192, over the readout's cells.
  Run(Repeat("RIGHT", 90));
  EXPECT_EQ(ColumnMarkerX(), 192);
  EXPECT_EQ(Pixel(192, 139), 14);
  EXPECT_EQ(Pixel(192, 141), 0);  // under the readout's blanks
  Run(Repeat("RIGHT", 90) + "5");
  EXPECT_EQ(Pixel(192, 141), 14);  // drawn again after the load
}

TEST_F(CursorInspector, ListsTheUnitsOnTheCursorsCellInFileOrder) {
  WriteSlot(1, Record(40, 5, 2, 1, 12) + Record(40, 6, 2, 1, 3) + Record(40, 5, 1, 1, 3) +
                   Record(40, 5, 2, 0, 2));
  Run(Repeat("RIGHT", 133) + Repeat("DOWN", 40));
  EXPECT_EQ(Text(5, 50, 7), "T/M    ");
  EXPECT_EQ(Text(6, 50, 7), "1/12   ");
  EXPECT_EQ(Text(7, 50, 7), "0/2    ");
  EXPECT_EQ(Text(8, 50, 7), "       ");
  EXPECT_EQ(Text(11, 25, 13), "5   40  2    ");
  EXPECT_EQ(CellColour(6, 50), 15);
}

TEST_F(CursorInspector, AfterASlotKeyTheInspectorListsTheSlotJustLoaded) {
  WriteSlot(1, Record(1, 1, 0, 1, 2));
  WriteSlot(2, Record(5, 5, 0, 1, 3));
  Run("RIGHT DOWN");
  EXPECT_EQ(Text(6, 50, 7), "1/2    ");
  Run("RIGHT DOWN 2");
  EXPECT_EQ(Text(5, 50, 7), "T/M    ");
  EXPECT_EQ(Text(6, 50, 7), "       ");
}

TEST_F(CursorInspector, AWideEntryIsBlankedWhole) {
  WriteSlot(1, Record(1, 1, 0, 255, 255) + Record(1, 2, 0, 1, 2));
  Run("RIGHT DOWN");
  EXPECT_EQ(Text(6, 50, 8), "255/255 ");
  Run("RIGHT DOWN RIGHT");
  EXPECT_EQ(Text(6, 50, 8), "1/2     ");
}

TEST_F(CursorInspector, ACrowdedCellListsDownToTheLastTextRowOnly) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 30; ++i) bytes = bytes + Record(1, 1, 0, 1, i);
  WriteSlot(1, bytes);
  Run("RIGHT DOWN");
  EXPECT_EQ(Text(6, 50, 4), "1/0 ");
  EXPECT_EQ(Text(13, 49, 5), "-1/7-");  // over the separator
  EXPECT_EQ(Text(25, 50, 5), "1/19 ");  // the twentieth entry, on the last row
  EXPECT_EQ(Text(1, 1, 7), "TALMERK");  // nothing scrolled
  EXPECT_EQ(Text(24, 50, 5), "1/18 ");
}

TEST_F(CursorInspector, AnEmptyTableShowsNoHeading) {
  WriteSlot(1, Record(0, 1, 0, 1, 2));
  Run("RIGHT");
  EXPECT_EQ(Text(5, 50, 7), "       ");
  EXPECT_EQ(Text(11, 25, 13), "1   0   0    ");
}

// A click at screen pixel (x, y) is the cell x - (100 + 65k), y - 70 of panel
// k where both lie in 0 to 63, and lands the cursor as the arrows would.
TEST_F(CursorInspector, AClickOnACellIsTheArrowsThatWalkThere) {
  WriteSlot(1, Record(1, 1, 0, 1, 2) + Record(63, 63, 0, 1, 3) + Record(1, 1, 1, 0, 2) + Record(1, 1, 1, 2, 2) +
                   Record(63, 63, 3, 1, 9) + Record(64, 64, 0, 1, 4));
  struct Case {
    int x, y;
    int level, column, row;  // -1: no cell there
  } cases[] = {
      {100, 70, 0, 0, 0},   {101, 71, 0, 1, 1},   {163, 133, 0, 63, 63}, {164, 71, -1, 0, 0},
      {165, 71, 1, 0, 1},   {166, 71, 1, 1, 1},   {228, 133, 1, 63, 63}, {229, 90, -1, 0, 0},
      {230, 90, 2, 0, 20},  {294, 90, -1, 0, 0},  {295, 70, 3, 0, 0},    {358, 133, 3, 63, 63},
      {359, 133, -1, 0, 0}, {360, 100, -1, 0, 0}, {99, 71, -1, 0, 0},    {101, 69, -1, 0, 0},
      {101, 134, -1, 0, 0}, {101, 135, -1, 0, 0}, {101, 140, -1, 0, 0},  {500, 40, -1, 0, 0},
  };
  // From a cell of its own, so that the click must erase the old markers.
  const std::string before = Repeat("RIGHT", 70) + Repeat("DOWN", 30);
  Run(before);
  const std::vector<std::uint8_t> unclicked = FinalScreenCopy();
  for (const Case& c : cases) {
    const std::string click = "CLICK:" + std::to_string(c.x) + "," + std::to_string(c.y);
    SCOPED_TRACE(click);
    Run(before + click);
    const std::vector<std::uint8_t> clicked = FinalScreenCopy();
    if (c.level < 0) {
      EXPECT_TRUE(clicked == unclicked) << "a click off the cells changed the screen";
      continue;
    }
    EXPECT_EQ(Text(14, 60, 2), "50") << "a click is no key";
    Run(Repeat("RIGHT", 64 * c.level + c.column) + Repeat("DOWN", c.row));
    EXPECT_TRUE(SameButKeyCode(clicked, FinalScreenCopy()));
  }
  // The units centred on the clicked pixel are listed.
  Run("CLICK:166,71");
  EXPECT_EQ(Text(6, 50, 7), "0/2    ");
  EXPECT_EQ(Text(7, 50, 7), "2/2    ");
  EXPECT_EQ(ColumnMarkerX(), 167);
  EXPECT_EQ(RowMarkerY(), 72);
}

}  // namespace
