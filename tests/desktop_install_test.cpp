// What cmake --install puts in place for the desktop: the menu entry, and the
// icons at each hicolor size in the program's own colours.
#include <png.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/backend.h"
#include "tests/session.h"

namespace {

const std::string kShare = TALMERK_INSTALLED_SHARE;
// Indices into kPalette, for the colours that each icon must contain.
enum { kBlack = 0, kGreen = 2, kRed = 4, kLightBlue = 9, kYellow = 14, kWhite = 15 };

TEST(DesktopInstall, TheMenuEntryStartsTheProgramWithItsIcon) {
  std::ifstream in(kShare + "/applications/talmerk.desktop");
  // A file that cannot be opened gives an empty text, so every search below fails and names its
  // line.
  const std::string entry(std::istreambuf_iterator<char>(in), {});
  // The line breaks around each text make it match whole lines: Icon=talmerk with more after it
  // would not pass. The last text spans three lines, so it also fixes their order.
  for (const char* line : {"\nExec=talmerk %f\n", "\nIcon=talmerk\n", "\nCategories=Game;\n", "\nTerminal=false\n",
                           "\nActions=phone;\n", "\n[Desktop Action phone]\nName=Show on a phone\nExec=talmerk --serve --lan\n"})
    EXPECT_NE(entry.find(line), std::string::npos) << line;
  EXPECT_TRUE(std::filesystem::is_regular_file(kShare + "/metainfo/io.github.talmerk.metainfo.xml"));
}

TEST(DesktopInstall, IconsAtEverySizeInTheSixteenColours) {
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string path =
        kShare + "/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/talmerk.png";
    SCOPED_TRACE(path);
    png_image image{};
    // libpng's simplified reader refuses an image whose version is not set beforehand.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(image.width, static_cast<unsigned>(size));
    EXPECT_EQ(image.height, static_cast<unsigned>(size));
    // The format must be set before the buffer is sized, since PNG_IMAGE_SIZE depends on it: 3
    // bytes a pixel, thus 768 for the 16x16 icon.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    std::vector<bool> used(16, false);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
      int colour = -1;
      for (int c = 0; c < 16; ++c)
        if (kPalette[c].r == rgb[i] && kPalette[c].g == rgb[i + 1] && kPalette[c].b == rgb[i + 2]) colour = c;
      // Only an exact match counts, so a single blended pixel from smooth scaling fails the icon.
      ASSERT_GE(colour, 0) << "a colour of no PC palette entry at pixel " << i / 3;
      used[static_cast<std::size_t>(colour)] = true;
    }
    // The panel's frame and inside, and the markers of four classes.
    for (const int colour : {kBlack, kWhite, kRed, kGreen, kYellow, kLightBlue}) EXPECT_TRUE(used[colour]) << colour;
    // The frame runs round the edge.
    EXPECT_EQ(rgb[0], kPalette[kWhite].r);
    // The last byte is the blue of the bottom right pixel, as rgb[0] is the red of the top left
    // one; two opposite corners stand for the frame.
    EXPECT_EQ(rgb[rgb.size() - 1], kPalette[kWhite].b);
  }
}

}  // namespace
