#pragma once
// How many files the file services hold at once, and each one's buffer.
// DOS, with everything in one 64 KB segment, has its own (platform/dos/),
// found first on its include path.
#include <cstddef>

inline constexpr unsigned kMaxFiles = 8;
// One RdBin of any count fits the buffer.
inline constexpr std::size_t kFileBufferSize = 65536;
