// The raster of every build but DOS: an array of colour indices, row by
// row, that a backend shows.
#include <cstring>

#include "platform/backend.h"
#include "platform/glyph_table.h"
#include "platform/raster.h"

namespace {

std::uint8_t screen[kScreenHeight][kScreenWidth];

}  // namespace

const std::uint8_t* ScreenPixels() { return &screen[0][0]; }

void RasterPixel(int x, int y, std::uint8_t colour) { screen[y][x] = colour; }

void RasterSpan(int y, int left, int right, std::uint8_t colour) {
  std::memset(&screen[y][left], colour, static_cast<std::size_t>(right - left + 1));
}

void RasterGlyphRow(int x, int y, std::uint8_t bits, std::uint8_t colour) {
  std::uint8_t* pixel = &screen[y][x];
  for (int i = 0; i < kGlyphWidth; ++i) pixel[i] = (bits & (0x80 >> i)) ? colour : 0;
}

void RasterScrollUp(int rows) {
  std::memmove(screen[0], screen[rows], sizeof screen[0] * static_cast<std::size_t>(kScreenHeight - rows));
  std::memset(screen[kScreenHeight - rows], 0, sizeof screen[0] * static_cast<std::size_t>(rows));
}

void RasterClear() { std::memset(screen, 0, sizeof screen); }
