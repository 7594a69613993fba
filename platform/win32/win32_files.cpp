// DOS-style files on Windows: 16-bit handles over file handles. Reads and
// writes go through a buffer per handle, so reading a file record by record
// costs a few system calls, not one per record. Windows takes backslashes and
// ignores the case of names itself. File times go to the shared stamp as
// seconds since 1970, with the system's own local-time rule.
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <limits>
#include <cstring>

#include "platform/file_backend.h"

namespace {

constexpr int kMaxFiles = 8;
constexpr std::size_t kBufferSize = 65536;  // one RdBin of any count fits
constexpr std::size_t kNameLength = 64;     // DOS names use at most this many characters
// A FILETIME counts 100-nanosecond steps from 1601-01-01 00:00:00 UTC.
constexpr ULONGLONG kStepsPerSecond = 10000000;
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;

struct DosFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool writing = false;
  bool writeFailed = false;
  bool haveTime = false;
  bool atEnd = false;  // a read came back short: the end of the file
  std::int64_t modified = 0;  // seconds since 1970, UTC
  LONGLONG next = 0;     // the file offset of the next read
  LONGLONG dataEnd = 0;  // reading: stored bytes, known from SkipHole, up to here
  std::size_t start = 0;  // reading: unread bytes are buffer[start, end)
  std::size_t end = 0;    // writing: pending bytes are buffer[0, end)
  std::uint8_t buffer[kBufferSize];
};

DosFile files[kMaxFiles];

// The DOS name as a Windows path: up to its NUL or 64 characters, bytes as
// the PC character set gives them. False for an empty name.
bool HostName(std::span<const char> name, wchar_t (&path)[kNameLength + 1]) {
  const std::size_t length = std::min<std::size_t>(
      static_cast<std::size_t>(std::find(name.begin(), name.end(), '\0') - name.begin()), kNameLength);
  if (length == 0) return false;
  const int made = MultiByteToWideChar(437, 0, name.data(), static_cast<int>(length), path, kNameLength);
  if (made <= 0) return false;
  path[made] = L'\0';
  for (int i = 0; i < made; ++i)
    if (path[i] == L'/') path[i] = L'\\';
  return true;
}

HANDLE OpenHost(std::span<const char> name, DWORD access, DWORD disposition) {
  wchar_t path[kNameLength + 1];
  if (!HostName(name, path)) return INVALID_HANDLE_VALUE;
  // The game may write, rename or delete a save while it is read here.
  return CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

FileHandle Adopt(HANDLE handle, bool writing) {
  for (int i = 0; i < kMaxFiles; ++i) {
    DosFile& file = files[i];
    if (file.handle != INVALID_HANDLE_VALUE) continue;
    file.handle = handle;
    file.writing = writing;
    file.writeFailed = false;
    file.start = file.end = 0;
    file.atEnd = false;
    file.next = file.dataEnd = 0;
    // A file is open only briefly, so the time seen at opening is the time.
    FILETIME modified{};
    file.haveTime = GetFileTime(handle, nullptr, nullptr, &modified) != 0;
    const ULONGLONG steps = ULONGLONG{modified.dwHighDateTime} << 32 | modified.dwLowDateTime;
    file.modified = static_cast<std::int64_t>(steps / kStepsPerSecond) - kSecondsFrom1601To1970;
    return static_cast<FileHandle>(i);
  }
  CloseHandle(handle);
  return kNoFile;
}

DosFile* Lookup(FileHandle handle) {
  if (handle >= kMaxFiles || files[handle].handle == INVALID_HANDLE_VALUE) return nullptr;
  return &files[handle];
}

void Flush(DosFile& file) {
  std::size_t done = 0;
  while (done < file.end && !file.writeFailed) {
    DWORD written = 0;
    if (WriteFile(file.handle, file.buffer + done, static_cast<DWORD>(file.end - done), &written, nullptr) &&
        written > 0)
      done += written;
    else
      file.writeFailed = true;  // later writes are dropped; nothing is reported
  }
  file.end = 0;
}

}  // namespace

bool WriteBufferOf(FileHandle handle, WriteBuffer& buffer) {
  DosFile* file = Lookup(handle);
  if (!file || !file->writing) return false;
  buffer = {file->buffer, kBufferSize, &file->end};
  return true;
}

void FlushWrites(FileHandle handle) {
  if (DosFile* file = Lookup(handle); file && file->writing) Flush(*file);
}

FileHandle OpenRead(std::span<const char> name) {
  // A directory cannot be opened without backup semantics; devices, pipes
  // and consoles open but are refused: reading one could block or never end.
  const HANDLE handle = OpenHost(name, GENERIC_READ, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return kNoFile;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return kNoFile;
  }
  return Adopt(handle, false);
}

FileHandle Create(std::span<const char> name) {
  const HANDLE handle = OpenHost(name, GENERIC_WRITE, CREATE_ALWAYS);
  if (handle == INVALID_HANDLE_VALUE) return kNoFile;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return kNoFile;
  }
  return Adopt(handle, true);
}

void Close(FileHandle handle) {
  DosFile* file = Lookup(handle);
  if (!file) return;
  if (file->writing) Flush(*file);
  CloseHandle(file->handle);
  file->handle = INVALID_HANDLE_VALUE;
}

void CloseAllFiles() {
  for (int i = 0; i < kMaxFiles; ++i) Close(static_cast<FileHandle>(i));
}

std::uint16_t RdBin(FileHandle handle, std::span<std::uint8_t> buffer, std::uint16_t count) {
  DosFile* file = Lookup(handle);
  if (!file || file->writing) return 0;
  const std::size_t wanted = std::min<std::size_t>(count, buffer.size());
  if (file->end - file->start < wanted) {
    // Refill behind the bytes still buffered, so that a failed read leaves
    // the caller's array as it was.
    std::memmove(file->buffer, file->buffer + file->start, file->end - file->start);
    file->end -= file->start;
    file->start = 0;
    // Only disk files are read, and on those a short read is the end: no
    // further call is needed to learn it.
    while (file->end < wanted && !file->atEnd) {
      const DWORD room = static_cast<DWORD>(kBufferSize - file->end);
      DWORD got = 0;
      if (!ReadFile(file->handle, file->buffer + file->end, room, &got, nullptr)) return 0;
      file->atEnd = got < room;
      file->end += got;
      file->next += got;
    }
  }
  const std::size_t delivered = std::min(wanted, file->end - file->start);
  std::memcpy(buffer.data(), file->buffer + file->start, delivered);
  file->start += delivered;
  return static_cast<std::uint16_t>(delivered);
}

void SkipHole(FileHandle handle, std::uint16_t blockLength) {
  DosFile* file = Lookup(handle);
  if (!file || file->writing || blockLength == 0) return;
  const LONGLONG here = file->next - static_cast<LONGLONG>(file->end - file->start);
  if (here < file->dataEnd) return;  // asked already: data up to there
  constexpr LONGLONG kNoHole = std::numeric_limits<LONGLONG>::max();
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file->handle, &size) || here >= size.QuadPart) {
    file->dataEnd = kNoHole;
    return;
  }
  // The first stored range from here on; a file that is not sparse is one
  // range. Where the system cannot tell, the file is read as it stands.
  FILE_ALLOCATED_RANGE_BUFFER query{}, range{};
  query.FileOffset.QuadPart = here;
  query.Length.QuadPart = size.QuadPart - here;
  DWORD bytes = 0;
  if (!DeviceIoControl(file->handle, FSCTL_QUERY_ALLOCATED_RANGES, &query, sizeof query, &range, sizeof range,
                       &bytes, nullptr) &&
      GetLastError() != ERROR_MORE_DATA) {
    file->dataEnd = kNoHole;
    return;
  }
  LONGLONG data = size.QuadPart;  // no stored range: a hole up to the end
  file->dataEnd = kNoHole;
  if (bytes >= sizeof range) {
    data = std::max(range.FileOffset.QuadPart, here);
    file->dataEnd = range.FileOffset.QuadPart + range.Length.QuadPart;
  }
  if (data <= here) return;
  // Whole blocks only, so that the block that straddles the hole's end is
  // read as it stands.
  const LONGLONG skip = (data - here) / blockLength * blockLength;
  if (skip <= static_cast<LONGLONG>(file->end - file->start)) {
    file->start += static_cast<std::size_t>(skip);
    return;
  }
  LARGE_INTEGER to;
  to.QuadPart = here + skip;
  if (!SetFilePointerEx(file->handle, to, nullptr, FILE_BEGIN)) return;
  file->start = file->end = 0;
  file->next = to.QuadPart;
  file->atEnd = false;
}

bool FileExists(std::span<const char> name) {
  wchar_t path[kNameLength + 1];
  return HostName(name, path) && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

bool FileStamp(FileHandle handle, StampRecord& stamp) {
  DosFile* file = Lookup(handle);
  return file && file->haveTime && FileTimeStamp(file->modified, stamp);
}

bool LocalTimeOf(std::int64_t seconds, LocalTime& local) {
  const ULONGLONG steps = static_cast<ULONGLONG>(seconds + kSecondsFrom1601To1970) * kStepsPerSecond;
  const FILETIME time{static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
  // The daylight-saving rule of that date, not today's offset.
  SYSTEMTIME universal, zoned;
  if (!FileTimeToSystemTime(&time, &universal) || !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &zoned))
    return false;
  local = {zoned.wYear, zoned.wMonth, zoned.wDay, zoned.wHour, zoned.wMinute, zoned.wSecond};
  return true;
}
