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

// A moment as the local clock shows it.
struct LocalTime {
  int year, month, day, hour, minute, second;
};
// Defined by each backend: the local time of the instant that lies seconds
// after 1970-01-01 00:00:00 UTC, with the daylight-saving rule in force at
// that instant, not today's; false if the system cannot tell.
bool LocalTimeOf(std::int64_t seconds, LocalTime& local);

// Shared: the stamp of a file whose time is seconds after 1970-01-01
// 00:00:00 UTC, its local time fitted into the FAT range; false, stamp
// untouched, if the local time is not known.
bool FileTimeStamp(std::int64_t seconds, StampRecord& stamp);
