#pragma once
// Pictures of colour indices as indexed PNG files with the 16-colour palette:
// the screenshots of the desktop builds and the program's icons.
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

// The widest picture written.
inline constexpr int kMaxPngWidth = 4096;

// Room enough for the file of a picture of width by height.
constexpr std::size_t IndexedPngRoom(int width, int height) {
  const std::size_t rows = static_cast<std::size_t>(height) * (1 + (static_cast<std::size_t>(width) + 1) / 2);
  return rows + rows / 8 + 1024;
}

// The file's bytes for width * height colour indices (0..15), row by row,
// written into png; their count, or 0 when png has not the room or zlib no
// memory, or the picture is wider than kMaxPngWidth.
std::size_t EncodeIndexedPng(const std::uint8_t* pixels, int width, int height, std::span<std::uint8_t> png);

// The same in a vector of its own.
inline std::vector<std::uint8_t> EncodeIndexedPng(const std::uint8_t* pixels, int width, int height) {
  std::vector<std::uint8_t> png(IndexedPngRoom(width, height));
  png.resize(EncodeIndexedPng(pixels, width, height, png));
  if (png.empty()) throw std::bad_alloc();
  return png;
}
