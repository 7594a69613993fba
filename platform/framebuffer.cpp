// Drawing into the framebuffer; the same for every display backend.
#include <cstring>
#include <cstdlib>
#include <utility>

#include "platform/backend.h"
#include "platform/glyph_table.h"

namespace {

std::uint8_t screen[kScreenHeight][kScreenWidth];
std::uint16_t textRow = 1;     // from 1
std::uint16_t textColumn = 1;  // from 1
std::uint8_t textColour = 15;

// Spreads 0..63 over 0..255: 21 gives 85, 42 gives 170 and 63 gives 255.
constexpr std::uint8_t Level(int sixBit) { return static_cast<std::uint8_t>(sixBit * 255 / 63); }

// Moves everything up one text row; the new bottom row is colour 0.
void ScrollUp() {
  // The source and destination rows overlap, hence memmove.
  std::memmove(screen[0], screen[kGlyphHeight], sizeof screen - sizeof screen[0] * kGlyphHeight);
  std::memset(screen[kScreenHeight - kGlyphHeight], 0, sizeof screen[0] * kGlyphHeight);
}

void NextRow() {
  textColumn = 1;
  if (textRow == kTextRows)
    ScrollUp();
  else
    ++textRow;
}

// A glyph row's eight pixels as byte masks, 0xFF where its bit is set (bit
// 7 the leftmost): every screen draws a thousand glyphs or more, and a row
// goes out in one store.
static_assert(kGlyphWidth == 8);
struct RowMasks {
  std::uint8_t pixels[256][kGlyphWidth];
};
constexpr RowMasks kRowMasks = [] {
  RowMasks masks{};
  for (int bits = 0; bits < 256; ++bits)
    for (int x = 0; x < kGlyphWidth; ++x) masks.pixels[bits][x] = (bits & (0x80 >> x)) ? 0xFF : 0;
  return masks;
}();

void DrawGlyph(unsigned char code) {
  // GotoCell stores any position unchecked, so this test is what keeps the writes below inside
  // screen.
  if (textRow < 1 || textRow > kTextRows || textColumn < 1 || textColumn > kTextColumns) return;
  const int left = (textColumn - 1) * kGlyphWidth;
  const int top = (textRow - 1) * kGlyphHeight;
  std::uint64_t colour;
  // The colour is repeated in all eight bytes, so the AND leaves it where the mask is 0xFF and 0
  // elsewhere: a glyph overwrites its whole cell, background included. Loading and storing by
  // memcpy needs no alignment and gives the same pixels in either byte order.
  std::memset(&colour, textColour, sizeof colour);
  for (int y = 0; y < kGlyphHeight; ++y) {
    std::uint64_t row;
    std::memcpy(&row, kRowMasks.pixels[kGlyphs[code][y]], sizeof row);
    row &= colour;
    std::memcpy(&screen[top + y][left], &row, sizeof row);
  }
}

}  // namespace

const Rgb kPalette[16] = {
    {Level(0), Level(0), Level(0)},    {Level(0), Level(0), Level(42)},
    {Level(0), Level(42), Level(0)},   {Level(0), Level(42), Level(42)},
    {Level(42), Level(0), Level(0)},   {Level(42), Level(0), Level(42)},
    {Level(42), Level(21), Level(0)},  {Level(42), Level(42), Level(42)},
    {Level(21), Level(21), Level(21)}, {Level(21), Level(21), Level(63)},
    {Level(21), Level(63), Level(21)}, {Level(21), Level(63), Level(63)},
    {Level(63), Level(21), Level(21)}, {Level(63), Level(21), Level(63)},
    {Level(63), Level(63), Level(21)}, {Level(63), Level(63), Level(63)},
};

void ResetScreen() {
  std::memset(screen, 0, sizeof screen);
  textRow = 1;
  textColumn = 1;
  textColour = 15;
}

const std::uint8_t* ScreenPixels() { return &screen[0][0]; }

// The previous colour is returned so that a caller can put it back.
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
      // The glyph in the last column is drawn first, then the position moves to the next row,
      // which may scroll. A line end later in the same text is dropped with the rest.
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
  screen[y][x] = colour & 15;
}

// Bresenham's algorithm for all directions, both end points included; dy is kept negative so that
// one error term serves both axes. From (0,0) to (3,1) error starts at 2, and the pixels are
// (0,0), (1,0), (2,1) and (3,1). Plot clips each pixel, so the ends may lie off the screen.
void Line(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    Plot(x1, y1, colour);
    if (x1 == x2 && y1 == y2) return;
    // Taken once, before error changes, so that both tests judge the same point; when both hold,
    // the step is diagonal.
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
  // Clipped copies bound the loops and the memset, while y1, y2, x1 and x2 keep the true edges.
  // With x1 = -5, left is 0 and differs from x1, so an outline gets no false edge along the
  // screen's border.
  const int top = y1 < 0 ? 0 : y1, bottom = y2 >= kScreenHeight ? kScreenHeight - 1 : y2;
  const int left = x1 < 0 ? 0 : x1, right = x2 >= kScreenWidth ? kScreenWidth - 1 : x2;
  if (top > bottom || left > right) return;
  colour &= 15;
  for (int y = top; y <= bottom; ++y) {
    if (y == y1 || y == y2 || fill) {
      std::memset(&screen[y][left], colour, static_cast<std::size_t>(right - left + 1));
    } else {
      if (x1 == left) screen[y][x1] = colour;
      if (x2 == right) screen[y][x2] = colour;
    }
  }
}
