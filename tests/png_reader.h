#pragma once
// PNG files read back by libpng: the colour indices and the palette.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct IndexedPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> palette;  // red, green, blue of each entry
  std::vector<std::uint8_t> pixels;   // one index a byte, row by row
};

// The program's 16 colours as a picture's palette holds them.
std::vector<std::uint8_t> ProgramPalette();

// Nothing if libpng refuses the file or it holds no palette picture.
std::optional<IndexedPicture> ReadIndexedPng(std::span<const std::uint8_t> file);

// The PNG file at path as RGB, row by row; empty if it cannot be read.
std::vector<std::uint8_t> ReadPngRgb(const std::string& path);
