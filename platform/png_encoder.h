#pragma once
// The screen as an indexed PNG (bit depth 8, the 16-colour palette), made
// without an image library (there is none on Windows): its pixel data goes
// into stored deflate blocks.
#include <cstdint>
#include <vector>

// pixels: kScreenWidth * kScreenHeight colour indices, row by row.
std::vector<std::uint8_t> EncodeIndexedPng(const std::uint8_t* pixels);
