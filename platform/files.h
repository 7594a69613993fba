#pragma once
// File and text services in the DOS manner: names with backslashes relative to
// the current directory, 16-bit handles, no failure ever reported but as a
// result (0xFFFF, 0 bytes, false).
//
// A text is a fixed-capacity character array whose content ends at the first
// NUL or at its capacity; the span's size is the capacity.
#include <cstdint>
#include <span>

using FileHandle = std::uint16_t;
inline constexpr FileHandle kNoFile = 0xFFFF;

// A file's modification time in local time, in the fields of a FAT time stamp.
struct StampRecord {
  std::uint8_t yearSince1900;
  std::uint8_t month;
  std::uint8_t day;
  std::uint8_t hour;
  std::uint8_t minute;
  std::uint8_t halfSeconds;
};

FileHandle OpenRead(std::span<const char> name);
// A missing file is created, an existing one cut to length 0.
FileHandle Create(std::span<const char> name);
void Close(FileHandle handle);
// Up to count bytes into the start of buffer; fewer only at the end of the
// file; 0 on an error. Bytes of buffer past those delivered are untouched.
std::uint16_t RdBin(FileHandle handle, std::span<std::uint8_t> buffer, std::uint16_t count);
// Moves the read position past the whole blocks of blockLength bytes from
// there on that lie in a hole of the file: bytes the file system knows to be
// zero without storing them. Elsewhere, and where the system cannot tell,
// the position stays; what RdBin delivers is always the file's own bytes.
void SkipHole(FileHandle handle, std::uint16_t blockLength);
// True for any existing directory entry, a directory too.
bool FileExists(std::span<const char> name);
// False, and stamp untouched, when the time cannot be read.
bool FileStamp(FileHandle handle, StampRecord& stamp);
void WrText(FileHandle handle, std::span<const char> text);
// Decimal in a field: width > 0 right-aligned, < 0 left-aligned; never cut.
void WrNumber(FileHandle handle, std::uint16_t value, std::int16_t width);
void WrLineEnd(FileHandle handle);

// Digits of value in base 2 to 16 (clamped), upper case, no leading zeros.
// False when they do not fit; text then holds the lowest-order digits.
bool NumToText(std::uint32_t value, int base, std::span<char> text);
void AppendText(std::span<char> destination, std::span<const char> source);

// For the program's exit path: writes out and closes every open file.
void CloseAllFiles();
