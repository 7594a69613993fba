#pragma once
// What each file-services backend gives the shared file code, and takes from it.
#include <cstddef>

#include "platform/files.h"

// Defined by each backend: the write buffer of a file open for writing,
// whose first used bytes wait to be written; false for any other handle.
struct WriteBuffer {
  std::uint8_t* bytes;
  std::size_t capacity;
  std::size_t* used;
};
bool WriteBufferOf(FileHandle handle, WriteBuffer& buffer);
// Hands the waiting bytes to the system and empties the buffer; a failed
// write drops them and all that follow, silently.
void FlushWrites(FileHandle handle);

// Shared: a local date and time fitted into a FAT stamp, which holds the years
// 1980 to 2107 and even seconds (a leap second counts as 59).
StampRecord FatStamp(int year, int month, int day, int hour, int minute, int second);
