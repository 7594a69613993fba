/*
 * Decodes PNG data through libpng so that tests can compare pictures. ReadIndexedPng feeds bytes
 * in memory to the low-level reader and keeps indices and palette as stored. Source carries the
 * read position between callbacks, and a refusal jumps back into Decode, which then returns false.
 * ReadPngRgb takes a path and lets libpng's simplified interface convert to RGB. ProgramPalette
 * lays the program's colours out as the same flat triples that Decode collects, so the two compare
 * directly.
 */
#include "tests/png_reader.h"

#include <png.h>

#include <algorithm>

#include "platform/backend.h"

namespace {

struct Source {
  std::span<const std::uint8_t> file;
  std::size_t at;
};

void ReadFromSource(png_structp png, png_bytep out, png_size_t count) {
  Source& source = *static_cast<Source*>(png_get_io_ptr(png));
  // The subtraction cannot wrap: at starts at 0 and grows only by counts that passed this check.
  // png_error does not return, so the copy never runs past the end.
  if (count > source.file.size() - source.at) png_error(png, "the file ends early");
  std::copy_n(source.file.begin() + static_cast<std::ptrdiff_t>(source.at), count, out);
  source.at += count;
}

// libpng would print what it refuses; the result says enough.
void Quiet(png_structp, png_const_charp) {}
// libpng requires that an error handler does not return; the 1 is what setjmp in Decode then
// yields.
[[noreturn]] void Refuse(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// False when libpng refuses the file. What it fills lives in the caller, so
// that nothing changed here is left undefined by the jump back.
bool Decode(png_structp png, png_infop info, IndexedPicture& picture, std::vector<png_bytep>& rows) {
  // This must come before the calls that may fail, since Refuse jumps to the buffer filled here.
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) png_error(png, "no palette");
  png_set_packing(png);  // indices of fewer than 8 bits, one a byte
  png_read_update_info(png, info);
  picture.width = static_cast<int>(png_get_image_width(png, info));
  picture.height = static_cast<int>(png_get_image_height(png, info));
  png_colorp palette = nullptr;
  int entries = 0;
  png_get_PLTE(png, info, &palette, &entries);
  for (int i = 0; i < entries; ++i)
    picture.palette.insert(picture.palette.end(), {palette[i].red, palette[i].green, palette[i].blue});
  // Sized once, before the row pointers are taken, because a later reallocation would leave them
  // dangling.
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y)
    rows.push_back(picture.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width));
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);  // the checksums to the last chunk
  return true;
}

}  // namespace

std::vector<std::uint8_t> ProgramPalette() {
  std::vector<std::uint8_t> palette;
  for (const Rgb& colour : kPalette) palette.insert(palette.end(), {colour.r, colour.g, colour.b});
  return palette;
}

std::optional<IndexedPicture> ReadIndexedPng(std::span<const std::uint8_t> file) {
  IndexedPicture picture;
  std::vector<png_bytep> rows;
  Source source{file, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Refuse, Quiet);
  png_infop info = png_create_info_struct(png);
  png_set_read_fn(png, &source, ReadFromSource);
  const bool read = Decode(png, info, picture, rows);
  // Reached after success and refusal alike, so both structures are freed either way.
  png_destroy_read_struct(&png, &info, nullptr);
  if (!read) return std::nullopt;
  return picture;
}

std::vector<std::uint8_t> ReadPngRgb(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  return rgb;
}
