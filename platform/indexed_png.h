#pragma once
// Pictures of colour indices as indexed PNG files with the 16-colour palette:
// the screenshots of every backend and the program's icons.
#include <cstdint>

// Writes width * height colour indices, row by row. False if the file could
// not be written, with errno saying why; a failed write leaves nothing behind.
bool WriteIndexedPng(const char* path, const std::uint8_t* pixels, int width, int height);

// The screen: kScreenWidth * kScreenHeight colour indices.
bool WriteScreenshotPng(const char* path, const std::uint8_t* pixels);
