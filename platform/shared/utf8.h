#pragma once
// UTF-8, in which the shared code keeps its texts.
#include <cstddef>
#include <string_view>

// The length (1 to 4) of the well-formed UTF-8 sequence that starts text,
// and its character; 0 when text is empty or starts with a byte of no such
// sequence (a stray or cut-short one, an overlong form, a surrogate, a code
// beyond U+10FFFF).
std::size_t DecodeUtf8(std::string_view text, char32_t& character);
