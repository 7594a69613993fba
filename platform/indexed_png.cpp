// Indexed PNG, bit depth 8, 16-entry palette.
#include "platform/indexed_png.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend.h"

namespace {

// libpng's own handlers would print; the caller says what went wrong.
[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Ignore(png_structp, png_const_charp) {}

bool WritePng(FILE* out, const std::uint8_t* pixels, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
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
  return written;
}

}  // namespace

bool WriteIndexedPng(const char* path, const std::uint8_t* pixels, int width, int height) {
  // Written beside the target under a name of its own and renamed into
  // place: a failed write leaves neither a partial picture nor that name.
  const std::string target = path;
  const std::size_t slash = target.rfind('/');
  std::string temporary = (slash == std::string::npos ? "" : target.substr(0, slash + 1)) + ".talmerk-png-XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);  // as a file opened the ordinary way
  FILE* out = fdopen(fd, "wb");
  if (!out) {
    const int error = errno;
    close(fd);
    unlink(temporary.c_str());
    errno = error;
    return false;
  }
  errno = 0;
  bool written = WritePng(out, pixels, width, height);
  written = std::fclose(out) == 0 && written;
  if (written && rename(temporary.c_str(), path) == 0) return true;
  const int error = errno != 0 ? errno : EIO;  // libpng's own failures set none
  unlink(temporary.c_str());
  errno = error;
  return false;
}

bool WriteScreenshotPng(const char* path, const std::uint8_t* pixels) {
  return WriteIndexedPng(path, pixels, kScreenWidth, kScreenHeight);
}
