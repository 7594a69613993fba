#pragma once
// The framebuffer that the shared drawing changes and a backend shows, and
// the 16 colours it is shown in.
#include <cstdint>

// The framebuffer, row by row: kScreenWidth * kScreenHeight colour indices
// (every build but DOS, which draws into the EGA planes).
const std::uint8_t* ScreenPixels();

struct Rgb {
  std::uint8_t r, g, b;
};
// The 8-bit level of a 6-bit one (0 to 63), as the PC's colour registers hold them.
constexpr std::uint8_t EightBitLevel(int sixBit) { return static_cast<std::uint8_t>(sixBit * 255 / 63); }
// The 16 colours as 8-bit red, green, blue.
inline constexpr Rgb kPalette[16] = {
    {EightBitLevel(0), EightBitLevel(0), EightBitLevel(0)},    {EightBitLevel(0), EightBitLevel(0), EightBitLevel(42)},
    {EightBitLevel(0), EightBitLevel(42), EightBitLevel(0)},   {EightBitLevel(0), EightBitLevel(42), EightBitLevel(42)},
    {EightBitLevel(42), EightBitLevel(0), EightBitLevel(0)},   {EightBitLevel(42), EightBitLevel(0), EightBitLevel(42)},
    {EightBitLevel(42), EightBitLevel(21), EightBitLevel(0)},  {EightBitLevel(42), EightBitLevel(42), EightBitLevel(42)},
    {EightBitLevel(21), EightBitLevel(21), EightBitLevel(21)}, {EightBitLevel(21), EightBitLevel(21), EightBitLevel(63)},
    {EightBitLevel(21), EightBitLevel(63), EightBitLevel(21)}, {EightBitLevel(21), EightBitLevel(63), EightBitLevel(63)},
    {EightBitLevel(63), EightBitLevel(21), EightBitLevel(21)}, {EightBitLevel(63), EightBitLevel(21), EightBitLevel(63)},
    {EightBitLevel(63), EightBitLevel(63), EightBitLevel(21)}, {EightBitLevel(63), EightBitLevel(63), EightBitLevel(63)},
};

// Every pixel colour 0, text position (1, 1), text colour 15.
void ResetScreen();
