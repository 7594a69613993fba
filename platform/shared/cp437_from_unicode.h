#pragma once
#include <cstdint>

// The PC character set's code for a Unicode character typed on the keyboard,
// or -1 if it has none there.
int Cp437FromUnicode(std::uint32_t character);
