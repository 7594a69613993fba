// The DOS-style file services, the same on every system: 16-bit handles, and
// a buffer per handle, so that reading a file record by record costs a few
// calls of the system, not one per record. Each system gives its own files
// (file_backend.h) and FileExists.
#include <algorithm>
#include <cstring>

#include "platform/backend.h"

namespace {

struct OpenFile {
  bool inUse;
  bool writing;
  bool writeFailed;  // writing: later writes are dropped; nothing is reported
  bool atEnd;        // reading: a read came back short, the end of the file
  HostFileInfo info;
  std::int64_t next;     // reading: the file offset of buffer[end]
  std::int64_t dataEnd;  // reading: no hole starts before this offset
  std::size_t start;     // reading: unread bytes are buffer[start, end)
  std::size_t end;       // writing: pending bytes are buffer[0, end)
  std::uint8_t buffer[kFileBufferSize];
};

OpenFile files[kMaxFiles] = {};  // constant: no start-up code to run

OpenFile* Lookup(FileHandle handle) {
  if (handle >= kMaxFiles || !files[handle].inUse) return nullptr;
  return &files[handle];
}

template <typename Open>
FileHandle Adopt(bool writing, std::span<const char> name, Open open) {
  for (unsigned slot = 0; slot < kMaxFiles; ++slot) {
    OpenFile& file = files[slot];
    if (file.inUse) continue;
    file.info = {};
    if (!open(slot, name, file.info)) return kNoFile;
    file.inUse = true;
    file.writing = writing;
    file.writeFailed = false;
    file.atEnd = false;
    file.next = file.dataEnd = 0;
    file.start = file.end = 0;
    return static_cast<FileHandle>(slot);
  }
  return kNoFile;
}

void Flush(FileHandle handle, OpenFile& file) {
  std::size_t done = 0;
  while (done < file.end && !file.writeFailed) {
    const std::int64_t written = HostWrite(handle, file.buffer + done, file.end - done);
    if (written > 0)
      done += static_cast<std::size_t>(written);
    else
      file.writeFailed = true;
  }
  file.end = 0;
}

void WriteBytes(FileHandle handle, const char* bytes, std::size_t count) {
  OpenFile* file = Lookup(handle);
  if (!file || !file->writing) return;
  while (count > 0) {
    if (file->end == kFileBufferSize) Flush(handle, *file);
    const std::size_t part = std::min(count, kFileBufferSize - file->end);
    std::memcpy(file->buffer + file->end, bytes, part);
    file->end += part;
    bytes += part;
    count -= part;
  }
}

// A read of more than the buffer holds (where it is small, on DOS): the
// rest straight from the file into the array behind the bytes buffered,
// which go in once that has worked. What a failed system read put into the
// array is not undone.
std::uint16_t ReadPastTheBuffer(FileHandle handle, OpenFile& file, std::uint8_t* bytes, std::size_t wanted) {
  const std::size_t buffered = file.end - file.start;
  const std::int64_t got = file.atEnd ? 0 : HostRead(handle, file.next, bytes + buffered, wanted - buffered);
  if (got < 0) return 0;
  std::memcpy(bytes, file.buffer + file.start, buffered);
  file.start = file.end = 0;
  file.next += got;
  file.atEnd = static_cast<std::size_t>(got) < wanted - buffered;
  return static_cast<std::uint16_t>(buffered + static_cast<std::size_t>(got));
}

}  // namespace

FileHandle OpenRead(std::span<const char> name) { return Adopt(false, name, HostOpenRead); }

FileHandle Create(std::span<const char> name) { return Adopt(true, name, HostCreate); }

void Close(FileHandle handle) {
  OpenFile* file = Lookup(handle);
  if (!file) return;
  if (file->writing) Flush(handle, *file);
  HostClose(handle);
  file->inUse = false;
}

void CloseAllFiles() {
  for (unsigned slot = 0; slot < kMaxFiles; ++slot) Close(static_cast<FileHandle>(slot));
}

std::uint16_t RdBin(FileHandle handle, std::span<std::uint8_t> buffer, std::uint16_t count) {
  OpenFile* file = Lookup(handle);
  if (!file || file->writing) return 0;
  const std::size_t wanted = std::min<std::size_t>(count, buffer.size());
  if (wanted > kFileBufferSize) return ReadPastTheBuffer(handle, *file, buffer.data(), wanted);
  if (file->end - file->start < wanted) {
    // Refill behind the bytes still buffered, so that a failed read leaves
    // the caller's array as it was.
    std::memmove(file->buffer, file->buffer + file->start, file->end - file->start);
    file->end -= file->start;
    file->start = 0;
    // Only regular files are read, and on those a short read is the end:
    // no further call is needed to learn it.
    while (file->end < wanted && !file->atEnd) {
      const std::size_t room = kFileBufferSize - file->end;
      const std::int64_t got = HostRead(handle, file->next, file->buffer + file->end, room);
      if (got < 0) return 0;
      file->atEnd = static_cast<std::size_t>(got) < room;
      file->end += static_cast<std::size_t>(got);
      file->next += got;
    }
  }
  const std::size_t delivered = std::min(wanted, file->end - file->start);
  std::memcpy(buffer.data(), file->buffer + file->start, delivered);
  file->start += delivered;
  return static_cast<std::uint16_t>(delivered);
}

void SkipHole(FileHandle handle, std::uint16_t blockLength) {
  OpenFile* file = Lookup(handle);
  if (!file || file->writing || blockLength == 0) return;
  const std::int64_t here = file->next - static_cast<std::int64_t>(file->end - file->start);
  if (here < file->dataEnd) return;  // asked already: data up to there
  std::int64_t data = here;
  if (!HostFindData(handle, here, data, file->dataEnd)) {
    file->dataEnd = kDataToTheEnd;  // read it as it stands
    return;
  }
  if (data <= here) return;
  // Whole blocks only, so that the block that straddles the hole's end is
  // read as it stands.
  const std::int64_t skip = (data - here) / blockLength * blockLength;
  if (skip <= static_cast<std::int64_t>(file->end - file->start)) {
    file->start += static_cast<std::size_t>(skip);
    return;
  }
  file->start = file->end = 0;
  file->next = here + skip;
  file->atEnd = false;
}

bool FileStamp(FileHandle handle, StampRecord& stamp) {
  OpenFile* file = Lookup(handle);
  return file && file->info.haveTime && FileTimeStamp(file->info.modified, stamp);
}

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
  for (int pad = field - length; width > 0 && pad > 0; pad -= 32)
    WriteBytes(handle, kBlanks, static_cast<std::size_t>(std::min(pad, 32)));
  WriteBytes(handle, digits, static_cast<std::size_t>(length));
  for (int pad = field - length; width < 0 && pad > 0; pad -= 32)
    WriteBytes(handle, kBlanks, static_cast<std::size_t>(std::min(pad, 32)));
}

void WrLineEnd(FileHandle handle) { WriteBytes(handle, "\r\n", 2); }
