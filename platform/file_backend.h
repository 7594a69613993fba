#pragma once
// What each file-services backend gives the shared file code, and takes from it.
#include <cstddef>

#include "platform/files.h"

// Defined by each backend: appends bytes to a file open for writing, through
// its buffer; a failed write drops them, as every file write does.
void WriteBytes(FileHandle handle, const char* bytes, std::size_t count);

// Shared: a local date and time fitted into a FAT stamp, which holds the years
// 1980 to 2107 and even seconds (a leap second counts as 59).
StampRecord FatStamp(int year, int month, int day, int hour, int minute, int second);
