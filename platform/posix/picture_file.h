#pragma once
// A picture's file, written whole or not at all.
#include <cstdint>
#include <vector>

// Writes the bytes as the file at path, in place of any file there. False if
// that failed, with errno saying why; a failed write leaves nothing behind.
bool WritePictureFile(const char* path, const std::vector<std::uint8_t>& bytes);
// The same only where no file has that name (errno EEXIST otherwise): a
// file there, or a link, is never touched.
bool WriteNewPictureFile(const char* path, const std::vector<std::uint8_t>& bytes);
