// The raster of every build but DOS: an array of colour indices, row by
// row, that a backend shows.
#include <cstring>

#include "platform/backend.h"
#include "platform/shared/glyph_table.h"
#include "platform/backend.h"

namespace {

std::uint8_t screen[kScreenHeight][kScreenWidth];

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

}  // namespace

const std::uint8_t* ScreenPixels() { return &screen[0][0]; }

void RasterPixel(int x, int y, std::uint8_t colour) { screen[y][x] = colour; }

void RasterSpan(int y, int left, int right, std::uint8_t colour) {
  std::memset(&screen[y][left], colour, static_cast<std::size_t>(right - left + 1));
}

void RasterGlyphRow(int x, int y, std::uint8_t bits, std::uint8_t colour) {
  std::uint64_t row;
  std::uint64_t colours;
  std::memcpy(&row, kRowMasks.pixels[bits], sizeof row);
  std::memset(&colours, colour, sizeof colours);
  row &= colours;
  std::memcpy(&screen[y][x], &row, sizeof row);
}

void RasterScrollUp(int rows) {
  std::memmove(screen[0], screen[rows], sizeof screen[0] * static_cast<std::size_t>(kScreenHeight - rows));
  std::memset(screen[kScreenHeight - rows], 0, sizeof screen[0] * static_cast<std::size_t>(rows));
}

void RasterClear() { std::memset(screen, 0, sizeof screen); }
