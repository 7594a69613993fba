#pragma once
// The change records that ReadDirectoryChangesW fills a buffer with, read
// as bytes, without the system's headers (the fuzzer reads them on Linux).
// Each record: the offset of the next one (0 for the last), the action, the
// name's length in bytes, then the name in UTF-16 of that length.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

// The names of the watched files' folders are shorter.
inline constexpr std::size_t kLongestChangeName = 64;

struct ChangeRecord {
  std::uint32_t action;
  // The name's first UTF-16 units, at most kLongestChangeName of them.
  char16_t name[kLongestChangeName];
  std::size_t nameLength;
};

namespace change_records {

// The fixed part of a record: three 32-bit fields.
inline constexpr std::size_t kHeader = 12;

inline std::uint32_t Field(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16) |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace change_records

// Calls take(record) for each record of bytes, in order. A record that does
// not fit in what is left, or a next offset that does not lead forward to
// an aligned record, ends the walk: false then, as for a buffer that lost
// count.
template <class Take>
bool ForEachChangeRecord(std::span<const std::uint8_t> bytes, Take take) {
  using change_records::Field;
  using change_records::kHeader;
  for (std::size_t at = 0;;) {
    if (bytes.size() - at < kHeader) return false;
    const std::uint32_t next = Field(bytes, at), nameBytes = Field(bytes, at + 8);
    if (nameBytes > bytes.size() - at - kHeader) return false;
    ChangeRecord record{Field(bytes, at + 4), {}, std::min<std::size_t>(nameBytes / 2, kLongestChangeName)};
    for (std::size_t i = 0; i < record.nameLength; ++i)
      record.name[i] = static_cast<char16_t>(bytes[at + kHeader + 2 * i] | bytes[at + kHeader + 2 * i + 1] << 8);
    take(record);
    if (next == 0) return true;
    if (next < kHeader || next % 4 != 0 || next > bytes.size() - at) return false;
    at += next;
  }
}
