// Indexed PNG, bit depth 8, 16-entry palette.
#include "platform/indexed_png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>

#include "platform/backend.h"

bool WriteIndexedPng(const char* path, const std::uint8_t* pixels, int width, int height) {
  FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool written = false;
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i) palette[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, pixels + y * width);
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  // A full disk shows only when the buffered rest is written out.
  const int writeError = std::ferror(out) ? errno : 0;
  const bool closed = std::fclose(out) == 0;
  if (writeError != 0) errno = writeError;
  return closed && written && writeError == 0;
}

bool WriteScreenshotPng(const char* path, const std::uint8_t* pixels) {
  return WriteIndexedPng(path, pixels, kScreenWidth, kScreenHeight);
}
