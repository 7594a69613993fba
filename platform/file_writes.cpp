// Texts, numbers and line ends written to a file, the same on every system.
#include <algorithm>
#include <cstring>

#include "platform/file_backend.h"

namespace {

// Copies what fits and flushes only when more bytes meet a full buffer, so the last bytes stay
// buffered after the call. FlushWrites must leave room, or the loop would not advance. Without a
// buffer for the handle the bytes are dropped.
void WriteBytes(FileHandle handle, const char* bytes, std::size_t count) {
  WriteBuffer buffer;
  if (!WriteBufferOf(handle, buffer)) return;
  while (count > 0) {
    if (*buffer.used == buffer.capacity) FlushWrites(handle);
    const std::size_t part = std::min(count, buffer.capacity - *buffer.used);
    std::memcpy(buffer.bytes + *buffer.used, bytes, part);
    *buffer.used += part;
    bytes += part;
    count -= part;
  }
}

}  // namespace

void WrText(FileHandle handle, std::span<const char> text) {
  const auto end = std::find(text.begin(), text.end(), '\0');
  WriteBytes(handle, text.data(), static_cast<std::size_t>(end - text.begin()));
}

void WrNumber(FileHandle handle, std::uint16_t value, std::int16_t width) {
  char digits[8];
  NumToText(value, 10, digits);
  const int length = static_cast<int>(std::strlen(digits));
  const int field = width < 0 ? -width : width;
  static constexpr char kBlanks[] = "                                ";
  // Blanks go out in runs of at most 32: value 7 in width 40 has pad 39, so 32 and then 7 blanks
  // precede the digit. Width -5 with value 42 skips this loop and gets 3 blanks after the digits.
  for (int pad = field - length; width > 0 && pad > 0; pad -= 32)
    WriteBytes(handle, kBlanks, static_cast<std::size_t>(std::min(pad, 32)));
  WriteBytes(handle, digits, static_cast<std::size_t>(length));
  for (int pad = field - length; width < 0 && pad > 0; pad -= 32)
    WriteBytes(handle, kBlanks, static_cast<std::size_t>(std::min(pad, 32)));
}

void WrLineEnd(FileHandle handle) { WriteBytes(handle, "\r\n", 2); }
