// The PNG encoder of the screenshots: libpng and zlib, which check every
// checksum, read back the exact picture.
#include <png.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/backend.h"
#include "platform/png_encoder.h"

namespace {

TEST(PngEncoder, ReadsBackAsTheSamePictureWithTheSixteenColours) {
  // Every colour, and a pattern that differs in every row, over the block
  // boundaries of the stored data.
  std::vector<std::uint8_t> pixels(kScreenWidth * kScreenHeight);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 641) % 16);
  const std::vector<std::uint8_t> png = EncodeIndexedPng(pixels.data());

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
  EXPECT_EQ(image.width, static_cast<png_uint_32>(kScreenWidth));
  EXPECT_EQ(image.height, static_cast<png_uint_32>(kScreenHeight));
  EXPECT_EQ(image.colormap_entries, 16u);
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
  bool same = true;
  for (std::size_t i = 0; i < pixels.size() && same; ++i) {
    const Rgb& colour = kPalette[pixels[i]];
    same = rgb[3 * i] == colour.r && rgb[3 * i + 1] == colour.g && rgb[3 * i + 2] == colour.b;
    EXPECT_TRUE(same) << "pixel " << i;
  }
}

TEST(PngEncoder, ADamagedByteIsCaught) {
  const std::vector<std::uint8_t> pixels(kScreenWidth * kScreenHeight, 9);
  std::vector<std::uint8_t> png = EncodeIndexedPng(pixels.data());
  png[png.size() / 2] ^= 1;  // a pixel byte: the chunk's checksum no longer fits
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<std::uint8_t> rgb(kScreenWidth * kScreenHeight * 3);
  const bool read = png_image_begin_read_from_memory(&image, png.data(), png.size()) &&
                    (image.format = PNG_FORMAT_RGB, png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  png_image_free(&image);
  EXPECT_FALSE(read);
}

}  // namespace
