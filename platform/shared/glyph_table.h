#pragma once
#include <cstdint>

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 14;

// One row byte per pixel row, top row first; bit 7 is the leftmost pixel.
extern const std::uint8_t kGlyphs[256][kGlyphHeight];
