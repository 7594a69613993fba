#pragma once
// How many files the file services hold at once, and each one's buffer: a
// .COM program holds everything in one 64 KB segment; the viewer has two
// files open at most, and a report is written a few hundred bytes at a time.
#include <cstddef>

inline constexpr unsigned kMaxFiles = 4;
inline constexpr std::size_t kFileBufferSize = 512;
