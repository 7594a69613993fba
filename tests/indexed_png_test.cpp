// The pictures' encoder: libpng, which checks every checksum, reads back the
// exact colour indices and the 16 colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/window/indexed_png.h"
#include "platform/screen.h"
#include "tests/png_reader.h"
#include "tests/session.h"

namespace {

// Every colour, in a pattern that differs from row to row.
std::vector<std::uint8_t> Pattern(int width, int height) {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(static_cast<std::uint8_t>((x * 7 + y * 5 + x / 37) % 16));
  return pixels;
}

void ExpectReadsBackAs(const std::vector<std::uint8_t>& png, const std::vector<std::uint8_t>& pixels, int width,
                       int height) {
  const std::optional<IndexedPicture> read = ReadIndexedPng(png);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->width, width);
  EXPECT_EQ(read->height, height);
  EXPECT_EQ(read->palette, ProgramPalette());
  EXPECT_TRUE(read->pixels == pixels) << "the colour indices differ";
}

TEST(IndexedPng, ReadsBackAsTheSameIndicesAndPalette) {
  struct Case {
    const char* what;
    int width, height;
  } cases[] = {
      {"odd-sized: each row ends in half a byte", 17, 3},
      {"one pixel", 1, 1},
      {"the screen", kScreenWidth, kScreenHeight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> pixels = Pattern(c.width, c.height);
    ExpectReadsBackAs(EncodeIndexedPng(pixels.data(), c.width, c.height), pixels, c.width, c.height);
  }
}

using IndexedPngOfTheViewer = ScratchGame;

TEST_F(IndexedPngOfTheViewer, AScreenWithUnitsTakesAFewKilobytes) {
  WriteSlot(1, Record(10, 10, 0, 1, 2) + Record(20, 30, 2, 0, 0) + Record(64, 64, 3, 0, 5) + Record(5, 60, 1, 2, 0));
  Run("d RIGHT DOWN");
  const std::vector<std::uint8_t> screen = FinalScreenCopy();
  const std::vector<std::uint8_t> png = EncodeIndexedPng(screen.data(), kScreenWidth, kScreenHeight);
  ExpectReadsBackAs(png, screen, kScreenWidth, kScreenHeight);
  // Stored as they are, the pixels alone would take 112,000 bytes at 4 bits each.
  EXPECT_LT(png.size(), 8u * 1024) << "the picture is hardly compressed";
}

TEST(IndexedPng, ADamagedFileIsCaught) {
  const std::vector<std::uint8_t> pixels = Pattern(17, 3);
  const std::vector<std::uint8_t> png = EncodeIndexedPng(pixels.data(), 17, 3);
  const char kData[] = "IDAT";
  const std::size_t data = std::search(png.begin(), png.end(), kData, kData + 4) - png.begin() + 4;
  ASSERT_LT(data, png.size());
  std::vector<std::uint8_t> flipped = png;
  flipped[data + 3] ^= 0x10;  // a byte of the compressed pixels: the chunk's checksum no longer fits
  const std::vector<std::uint8_t> cut(png.begin(), png.end() - 12);  // the end chunk missing
  EXPECT_FALSE(ReadIndexedPng(flipped).has_value());
  EXPECT_FALSE(ReadIndexedPng(cut).has_value());
}

}  // namespace
