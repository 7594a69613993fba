#pragma once
// Pictures of colour indices as indexed PNG files with the 16-colour palette:
// the screenshots of the desktop builds and the program's icons.
#include <cstdint>
#include <vector>

// The file's bytes for width * height colour indices (0..15), row by row.
std::vector<std::uint8_t> EncodeIndexedPng(const std::uint8_t* pixels, int width, int height);
