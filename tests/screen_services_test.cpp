// Drawing and text services on the framebuffer.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/shared/glyph_table.h"
#include "platform/backend.h"

namespace {

// Pixels lie row after row, so (x, y) is byte y * 640 + x. Nothing is checked here: x must be 0 to
// 639 and y 0 to 349.
std::uint8_t At(int x, int y) { return ScreenPixels()[y * kScreenWidth + x]; }

// True when text cell (row, column) shows glyph code in colour.
bool CellShows(int row, int column, unsigned char code, std::uint8_t colour) {
  for (int y = 0; y < kGlyphHeight; ++y)
    for (int x = 0; x < kGlyphWidth; ++x) {
      // Bit 0x80 is the leftmost pixel of a glyph row. Clear bits must be colour 0, so a cell
      // whose old background shows through fails as well. Cell (3, 5) starts at x 32, y 28.
      const bool set = kGlyphs[code][y] & (0x80 >> x);
      if (At((column - 1) * 8 + x, (row - 1) * 14 + y) != (set ? colour : 0)) return false;
    }
  return true;
}

// Later tests expect a black screen and text colour 15 without setting them, so they rely on
// EnterGraphics to undo what an earlier test drew or chose.
class ScreenServices : public ::testing::Test {
 protected:
  void SetUp() override { EnterGraphics(); }
};

TEST_F(ScreenServices, StartsBlackAndClipsPixelsOffTheScreen) {
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) ASSERT_EQ(ScreenPixels()[i], 0);
  // Without clipping, Plot(640, 10) would land on (0, 11), where the count at the end would find
  // it.
  Plot(640, 10, 15);
  Plot(10, -1, 15);
  Plot(-1, 0, 15);
  Plot(0, 350, 15);
  Line(-20, 5, 700, 5, 4);  // clipped, not wrapped
  Rectangle(600, 300, 700, 400, 2, true);
  for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(At(x, 5), 4);
  EXPECT_EQ(At(599, 300), 0);
  EXPECT_EQ(At(639, 349), 2);
  EXPECT_EQ(At(600, 300), 2);
  // Counts coloured pixels outside row 5 and the 40 by 50 corner that the clipped rectangle may
  // fill.
  int others = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) others += y != 5 && !(x >= 600 && y >= 300) && At(x, y) != 0;
  EXPECT_EQ(others, 0);
}

TEST_F(ScreenServices, FrameThenFilledInsideLeavesAWhiteOutline) {
  Rectangle(0, 0, 639, 349, 9, true);
  // Both corners belong to a rectangle: the frame is 66 pixels wide, and the fill from 101 to 164
  // covers the 64 inside it.
  Rectangle(100, 70, 165, 135, 15, false);
  Rectangle(101, 71, 164, 134, 0, true);
  for (int i = 70; i <= 135; ++i) {
    EXPECT_EQ(At(100, i), 15);
    EXPECT_EQ(At(165, i), 15);
  }
  for (int i = 100; i <= 165; ++i) {
    EXPECT_EQ(At(i, 70), 15);
    EXPECT_EQ(At(i, 135), 15);
  }
  for (int y = 71; y <= 134; ++y)
    for (int x = 101; x <= 164; ++x) ASSERT_EQ(At(x, y), 0);
  EXPECT_EQ(At(99, 70), 9);
  EXPECT_EQ(At(166, 136), 9);
}

TEST_F(ScreenServices, DiagonalLinesCoverExactlyThePixelsBetweenTheirEnds) {
  // Both ends are drawn while y falls as x rises: (361, 80), (362, 79), (363, 78), (364, 77).
  Line(361, 80, 364, 77, 14);
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(At(361 + i, 80 - i), 14);
  Line(10, 10, 10, 20, 3);
  for (int y = 10; y <= 20; ++y) EXPECT_EQ(At(10, y), 3);
  EXPECT_EQ(At(10, 21), 0);
  EXPECT_EQ(At(10, 9), 0);
}

TEST_F(ScreenServices, TextReplacesWholeCellsAndReturnsThePreviousColour) {
  Rectangle(0, 0, 639, 349, 6, true);
  EXPECT_EQ(SetTextColour(12), 15);
  EXPECT_EQ(SetTextColour(12), 12);
  GotoCell(3, 5);
  // The space ends the hex escape, so this is three characters, for columns 5 to 7.
  WriteText("A\x18 ");
  WriteText("B");  // the position moved on
  EXPECT_TRUE(CellShows(3, 5, 'A', 12));
  EXPECT_TRUE(CellShows(3, 6, 0x18, 12));
  EXPECT_TRUE(CellShows(3, 7, ' ', 12));  // a blank erases its cell
  EXPECT_TRUE(CellShows(3, 8, 'B', 12));
  // Column 9 starts at x 64. It keeps colour 6, so nothing was drawn past the B.
  EXPECT_EQ(At(8 * 8, 28), 6);
}

TEST_F(ScreenServices, WritesAtMostCapacityCharactersAndStopsAtNul) {
  // No NUL ends this array; only the span's length of 2 stops the text before c.
  const char text[] = {'a', 'b', 'c', 'd'};
  GotoCell(1, 1);
  WriteText(std::span(text, 2));
  WriteText("xy\0z");
  EXPECT_TRUE(CellShows(1, 1, 'a', 15));
  EXPECT_TRUE(CellShows(1, 2, 'b', 15));
  EXPECT_TRUE(CellShows(1, 3, 'x', 15));
  EXPECT_TRUE(CellShows(1, 4, 'y', 15));
  EXPECT_TRUE(CellShows(1, 5, 0, 15));
}

TEST_F(ScreenServices, LineBreaksAndTheEightiethColumn) {
  GotoCell(16, 5);
  WriteText("Legend:\r\n");
  WriteText("Z");
  EXPECT_TRUE(CellShows(17, 1, 'Z', 15));

  char line[81];
  std::memset(line, 'x', 80);
  line[79] = '\0';
  GotoCell(4, 1);
  WriteText(line);  // 79 characters stay on the row
  WriteText("Z");
  EXPECT_TRUE(CellShows(4, 80, 'Z', 15));
  line[79] = 'y';
  line[80] = '\0';
  GotoCell(5, 1);
  WriteText(line);  // 80 characters move to column 1 of the next row
  WriteText("Z");
  EXPECT_TRUE(CellShows(5, 80, 'y', 15));
  EXPECT_TRUE(CellShows(6, 1, 'Z', 15));

  // Here a and b fill columns 79 and 80. The Z in row 8, column 1 shows that c and d did not spill
  // over.
  GotoCell(7, 79);
  WriteText("abcd");  // the rest after column 80 is dropped
  WriteText("Z");
  EXPECT_TRUE(CellShows(7, 80, 'b', 15));
  EXPECT_TRUE(CellShows(8, 1, 'Z', 15));
}

TEST_F(ScreenServices, ALineBreakOnTheLastRowScrollsTheWholeScreen) {
  Plot(3, 14, 9);     // text row 2: moves to row 1
  Plot(100, 349, 9);  // bottom row: moves up, the new bottom row is black
  Plot(5, 5, 9);      // text row 1: scrolled off
  GotoCell(25, 1);
  WriteText("z\r\n");
  // One scroll is 14 pixel rows: y 14 becomes 0 and 349 becomes 335.
  EXPECT_EQ(At(3, 0), 9);
  EXPECT_EQ(At(100, 335), 9);
  EXPECT_EQ(At(100, 349), 0);
  EXPECT_EQ(At(5, 5), 0);
  EXPECT_TRUE(CellShows(24, 1, 'z', 15));
  EXPECT_TRUE(CellShows(25, 1, 0, 15));
  WriteText("y");  // the position stays on the last row
  EXPECT_TRUE(CellShows(25, 1, 'y', 15));

  GotoCell(25, 80);
  WriteText("q");  // after column 80 of row 25 the screen scrolls too
  // By this second scroll z has moved up twice, from row 25 to 23, and y once.
  EXPECT_TRUE(CellShows(24, 80, 'q', 15));
  EXPECT_TRUE(CellShows(24, 1, 'y', 15));
  EXPECT_TRUE(CellShows(23, 1, 'z', 15));
}

TEST_F(ScreenServices, TextOutsideTheGridIsNotDrawn) {
  GotoCell(26, 1);
  WriteText("abc");
  // Column 81 starts at x 640, which unchecked would run on into the left edge one pixel row
  // lower.
  GotoCell(1, 81);
  WriteText("abc");
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) ASSERT_EQ(ScreenPixels()[i], 0);
}

// Levels 21, 42 and 63 of 63 become 85, 170 and 255, for example 42 * 255 / 63 = 170.
TEST(Palette, SixBitLevelsScaledToEightBits) {
  EXPECT_EQ(kPalette[0].r + kPalette[0].g + kPalette[0].b, 0);
  EXPECT_EQ(kPalette[1].b, 170);
  EXPECT_EQ(kPalette[6].g, 85);
  EXPECT_EQ(kPalette[14].r, 255);
  EXPECT_EQ(kPalette[14].b, 85);
  EXPECT_EQ(kPalette[15].g, 255);
  EXPECT_EQ(kPalette[8].r, 85);
}

}  // namespace
