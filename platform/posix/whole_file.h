#pragma once
// Files written whole or not at all, on Linux.
#include <cstddef>

// All size bytes written to fd, again after interruptions; false if that
// failed, with errno saying why.
bool WriteAll(int fd, const void* bytes, std::size_t size);
// The file at path replaced by the bytes: written beside it under a name
// that no other run can take, and renamed over it. False if that failed,
// with errno saying why; the file is then as it was, and nothing is left
// beside it.
bool ReplaceFileWhole(const char* path, const void* bytes, std::size_t size);
