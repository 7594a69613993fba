#include "tests/dos/scene.h"

#include "platform/screen.h"

namespace {

// Bands of every colour, some spans inside one byte of the planes, some
// across many, starting and ending on every bit.
void DrawRectangles() {
  for (int colour = 0; colour < 16; ++colour) {
    const int x = 4 + colour * 39;
    Rectangle(x, 100, x + 30, 140, static_cast<std::uint8_t>(colour), true);
    Rectangle(x + 33 - colour % 8, 100 + colour, x + 34, 100 + colour, 15, true);
  }
  Rectangle(300, 150, 220, 190, 14, false);  // corners given backwards
  Rectangle(221, 151, 299, 189, 1, true);
  Rectangle(-20, 150, 20, 200, 12, false);   // its left side off the screen
  Rectangle(620, 330, 700, 400, 10, true);   // a corner off the screen
  Rectangle(700, 10, 800, 20, 13, true);     // all of it off the screen
  Rectangle(330, 160, 330, 160, 11, true);   // one pixel
  Rectangle(0x1F0, 150, 0x1F8, 158, 0x1E, false);  // colour 0x1E is 14
}

void DrawLines() {
  Line(340, 150, 400, 150, 15);
  Line(340, 150, 340, 199, 9);
  Line(345, 155, 385, 195, 10);   // 45 degrees, down
  Line(390, 195, 430, 155, 12);   // 45 degrees, up
  Line(440, 199, 500, 152, 13);   // shallow
  Line(505, 150, 515, 199, 3);    // steep
  Line(520, 150, 520, 150, 7);    // one point
  Line(-30, 210, 660, 230, 6);    // across the whole screen and past it
  Line(600, 170, 680, 120, 2);    // out at the right
}

void DrawPixels() {
  Plot(0, 0, 15);
  Plot(639, 0, 14);
  Plot(0, 349, 13);
  Plot(639, 349, 12);
  Plot(-1, 5, 15);   // off the screen: nothing
  Plot(640, 5, 15);
  Plot(5, -1, 15);
  Plot(5, 350, 15);
  for (int i = 0; i < 16; ++i) Plot(560 + i, 160 + i, static_cast<std::uint8_t>(i | 0x30));
}

void DrawText() {
  // Every character but the three that WriteText does not draw, below the
  // two rows that the scroll at the end takes off; each replaces its cell,
  // over the bands too.
  char codes[256];
  int count = 0;
  for (int code = 1; code < 256; ++code)
    if (code != '\r' && code != '\n') codes[count++] = static_cast<char>(code);
  for (int row = 0; row < 4; ++row) {
    SetTextColour(static_cast<std::uint8_t>(15 - row * 4));
    GotoCell(static_cast<std::uint16_t>(row + 3), 1);
    WriteText(std::span<const char>(codes + row * 64, row == 3 ? count - 192 : 64));
  }
  // In every colour.
  for (int colour = 0; colour < 16; ++colour) {
    SetTextColour(static_cast<std::uint8_t>(colour));
    GotoCell(10, static_cast<std::uint16_t>(1 + colour * 5));
    WriteText("Ab#\x18");
  }
  SetTextColour(11);
  GotoCell(11, 75);
  WriteText("wraps here and is cut");  // at column 80 the rest is dropped
  WriteText("next row");
  GotoCell(18, 1);
  WriteText("Legend:\r\n");
  WriteText("under it\rover");
  GotoCell(26, 1);
  WriteText("below the grid");
  GotoCell(20, 81);
  WriteText("right of the grid");
  // Two line breaks on the last row: everything, the drawing too, moves up
  // two text rows.
  GotoCell(25, 1);
  SetTextColour(10);
  WriteText("last row\r\n\n");
  WriteText("after the scroll");
}

}  // namespace

void DrawScene() {
  DrawRectangles();
  DrawLines();
  DrawPixels();
  DrawText();
}
