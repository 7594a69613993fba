// The drawing and text services, the same for every backend: clipping,
// lines, rectangles, the text position, line breaks and scrolling, over the
// build's raster (raster.h).
#include <cstdlib>
#include <utility>

#include "platform/backend.h"
#include "platform/shared/glyph_table.h"
#include "platform/backend.h"

namespace {

// GotoCell stores any position unchecked, so these can lie off the screen; DrawGlyph then draws
// nothing.
std::uint16_t textRow = 1;     // from 1
std::uint16_t textColumn = 1;  // from 1
std::uint8_t textColour = 15;

void NextRow() {
  textColumn = 1;
  // Scrolls from exactly the last row; a row set beyond it only counts on.
  if (textRow == kTextRows)
    RasterScrollUp(kGlyphHeight);
  else
    ++textRow;
}

void DrawGlyph(unsigned char code) {
  if (textRow < 1 || textRow > kTextRows || textColumn < 1 || textColumn > kTextColumns) return;
  const int left = (textColumn - 1) * kGlyphWidth;
  const int top = (textRow - 1) * kGlyphHeight;
  for (int y = 0; y < kGlyphHeight; ++y) RasterGlyphRow(left, top + y, kGlyphs[code][y], textColour);
}

}  // namespace

void ResetScreen() {
  RasterClear();
  textRow = 1;
  textColumn = 1;
  textColour = 15;
}

std::uint8_t SetTextColour(std::uint8_t colour) {
  const std::uint8_t previous = textColour;
  textColour = colour & 15;
  return previous;
}

void GotoCell(std::uint16_t row, std::uint16_t column) {
  textRow = row;
  textColumn = column;
}

void WriteText(std::span<const char> text) {
  for (const char c : text) {
    if (c == '\0') return;
    if (c == '\r') {
      textColumn = 1;
    } else if (c == '\n') {
      NextRow();
    } else {
      DrawGlyph(static_cast<unsigned char>(c));
      // The last column's glyph is drawn first, then the text moves to the next row. A line break
      // right behind it in the same text is dropped too, so it does not add a second one.
      if (textColumn >= kTextColumns) {
        // After column 80 the rest of the text is dropped, as on the PC.
        NextRow();
        return;
      }
      ++textColumn;
    }
  }
}

void Plot(int x, int y, std::uint8_t colour) {
  // Negative coordinates wrap to large unsigned ones.
  if (static_cast<unsigned>(x) >= kScreenWidth || static_cast<unsigned>(y) >= kScreenHeight) return;
  RasterPixel(x, y, colour & 15);
}

// Bresenham's method for every direction, both ends included. Plot clips point by point, so a line
// that leaves the screen keeps its slope.
void Line(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  // dy is negative, so error weighs x steps against y steps. From (0, 0) to (3, 1) it starts at 3
  // - 1 = 2, and the points are (0, 0), (1, 0), (2, 1), (3, 1).
  int error = dx + dy;
  for (;;) {
    Plot(x1, y1, colour);
    if (x1 == x2 && y1 == y2) return;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x1 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y1 += sy;
    }
  }
}

void Rectangle(int x1, int y1, int x2, int y2, std::uint8_t colour, bool fill) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // The clipped bounds stand beside the real ones, which still tell where the outline runs.
  const int top = y1 < 0 ? 0 : y1, bottom = y2 >= kScreenHeight ? kScreenHeight - 1 : y2;
  const int left = x1 < 0 ? 0 : x1, right = x2 >= kScreenWidth ? kScreenWidth - 1 : x2;
  if (top > bottom || left > right) return;
  colour &= 15;
  for (int y = top; y <= bottom; ++y) {
    // An edge row beyond the screen never matches, so no false edge appears at the border.
    if (y == y1 || y == y2 || fill) {
      RasterSpan(y, left, right, colour);
    } else {
      // Likewise a side is drawn only where clipping has not moved it.
      if (x1 == left) RasterPixel(x1, y, colour);
      if (x2 == right) RasterPixel(x2, y, colour);
    }
  }
}
