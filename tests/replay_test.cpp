// talmerk-replay: the screenshot file and where the report goes.
#include <png.h>

#include <cstdio>
#include <cstdlib>

#include "platform/backend.h"
#include "tests/session.h"

namespace {

using Replay = ScratchGame;

TEST_F(Replay, ScreenshotIsAnIndexedPngOfTheLastScreen) {
  WriteSlot(1, Record(10, 10, 0, 1, 2) + Record(20, 30, 2, 0, 0));
  const std::string keys = "RIGHT DOWN d UP";
  const std::string command = std::string(TALMERK_REPLAY) + " --dir " + dir + " --keys '" + keys +
                              "' --screenshot " + Path("shot.png");
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string report = ReadFile("TALMERK!.TXT");
  EXPECT_EQ(report,
            " 10 10  0 FOE(  2) ->   4 - live alien\r\n"
            " 30 20  2 MAN(  0) ->   2 - live soldier\r\n");
  Run(keys);  // the same keys in this process

  FILE* in = std::fopen(Path("shot.png").c_str(), "rb");
  ASSERT_NE(in, nullptr);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, in);
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  EXPECT_EQ(png_get_image_width(png, info), 640u);
  EXPECT_EQ(png_get_image_height(png, info), 350u);
  EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png_get_bit_depth(png, info), 8);
  png_colorp palette;
  int entries = 0;
  png_get_PLTE(png, info, &palette, &entries);
  ASSERT_EQ(entries, 16);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(palette[i].red, kPalette[i].r);
    EXPECT_EQ(palette[i].green, kPalette[i].g);
    EXPECT_EQ(palette[i].blue, kPalette[i].b);
  }
  png_bytepp rows = png_get_rows(png, info);
  int differences = 0;
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) differences += rows[y][x] != Pixel(x, y);
  EXPECT_EQ(differences, 0);
  EXPECT_EQ(Text(14, 60, 2), "48");  // the Up arrow: shown before the final ESC
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(in);
}

}  // namespace
