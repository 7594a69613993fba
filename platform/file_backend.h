#pragma once
// Between the file services every system shares (file_services.cpp: the
// handles, a buffer per handle, the texts and numbers written, the stamps)
// and each system's own files, which give only what follows.
#include <cstddef>
#include <cstdint>

#include "platform/files.h"

#ifdef TALMERK_DOS
// A .COM program holds everything in one 64 KB segment: the viewer has two
// files open at most, and a report is written a few hundred bytes at a time.
inline constexpr unsigned kMaxFiles = 4;
inline constexpr std::size_t kFileBufferSize = 512;
#else
inline constexpr unsigned kMaxFiles = 8;
// One RdBin of any count fits the buffer.
inline constexpr std::size_t kFileBufferSize = 65536;
#endif

// What a system tells of a file it opened.
struct HostFileInfo {
  bool haveTime = false;
  // When it was last written, as the system keeps it: seconds after
  // 1970-01-01 00:00:00 UTC, or on DOS the local time of its FAT directory
  // entry, the date word and the time word (date << 16 | time).
  std::int64_t modified = 0;
};

// ---- Defined by each system, for the file of handle number slot ----

// The regular file of a DOS name, for reading; false if there is none, or
// it is anything but a regular file (a folder, a FIFO, a device), which
// could block or never end. Nothing need be opened before the first read.
bool HostOpenRead(unsigned slot, std::span<const char> name, HostFileInfo& info);
// The file of a DOS name, created, or an existing one cut to length 0.
bool HostCreate(unsigned slot, std::span<const char> name, HostFileInfo& info);
// Up to count bytes of the file from offset on: how many came (fewer only
// at its end), -1 on an error.
std::int64_t HostRead(unsigned slot, std::int64_t offset, std::uint8_t* bytes, std::size_t count);
// Writes at the end of what was written: how many bytes went, -1 on an error.
std::int64_t HostWrite(unsigned slot, const std::uint8_t* bytes, std::size_t count);
void HostClose(unsigned slot);
// Why the last HostCreate failed, for the user: the system's words (UTF-8),
// or kLinkNotFollowed where the name was a symbolic link, which HostCreate
// never follows.
const char* WhyCreateFailed();
inline constexpr char kLinkNotFollowed[] = "a link, which is not followed";
// The first byte at or after offset that the file system stores (data), and
// where that stored run ends (dataEnd, kDataToTheEnd for the end of the file):
// the bytes between offset and data are a hole, zero without being stored.
// False where the system cannot tell, or nothing lies after offset.
bool HostFindData(unsigned slot, std::int64_t offset, std::int64_t& data, std::int64_t& dataEnd);
inline constexpr std::int64_t kDataToTheEnd = INT64_MAX;

// A moment as the local clock shows it.
struct LocalTime {
  int year, month, day, hour, minute, second;
};
// The local time of the instant that lies seconds after 1970-01-01 00:00:00
// UTC, with the daylight-saving rule in force at that instant, not today's;
// false if the system cannot tell.
bool LocalTimeOf(std::int64_t seconds, LocalTime& local);

// ---- Shared by the systems that count in seconds (file_time_stamp.cpp);
// DOS has its own, which reads the FAT stamp as it stands ----

// The stamp of a file's HostFileInfo::modified: from seconds, their local
// time fitted into the FAT range; false, stamp untouched, if the local time
// is not known.
bool FileTimeStamp(std::int64_t modified, StampRecord& stamp);
