// The files of the DOS-style file services on Windows: file handles.
// Windows takes backslashes and ignores the case of names itself. File times
// go to the shared stamp as seconds since 1970, with the system's own
// local-time rule.
#include <windows.h>
#include <winioctl.h>

#include <algorithm>

#include "platform/backend.h"
#include "platform/win32/wide_text.h"

namespace {

constexpr std::size_t kNameLength = 64;  // DOS names use at most this many characters
// A FILETIME counts 100-nanosecond steps from 1601-01-01 00:00:00 UTC.
constexpr ULONGLONG kStepsPerSecond = 10000000;
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;

HANDLE hostFiles[kMaxFiles];
// Why the last HostCreate failed; kLinkRefused for a link.
constexpr DWORD kLinkRefused = 0xFFFFFFFF;
DWORD createError;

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

std::int64_t SecondsSince1970(const FILETIME& time) {
  const ULONGLONG steps = ULONGLONG{time.dwHighDateTime} << 32 | time.dwLowDateTime;
  return static_cast<std::int64_t>(steps / kStepsPerSecond) - kSecondsFrom1601To1970;
}

// Devices, pipes and consoles open but are refused: reading one could block
// or never end. A directory cannot be opened without backup semantics.
bool OpenHost(unsigned slot, const wchar_t* path, DWORD access, DWORD disposition, DWORD flags, HostFileInfo& info) {
  // The game may write, rename or delete a save while it is read here.
  const HANDLE handle = CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    disposition, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    SetLastError(ERROR_BAD_FILE_TYPE);
    return false;
  }
  hostFiles[slot] = handle;
  // A file is open only briefly, so the time seen at opening is the time.
  FILETIME modified{};
  info.haveTime = GetFileTime(handle, nullptr, nullptr, &modified) != 0;
  info.modified = SecondsSince1970(modified);
  return true;
}

}  // namespace

bool HostOpenRead(unsigned slot, std::span<const char> name, HostFileInfo& info) {
  wchar_t path[kNameLength + 1];
  if (!HostName(name, path)) return false;
  if (OpenHost(slot, path, GENERIC_READ, OPEN_EXISTING, 0, info)) return true;
  // Held by a program that shares it with nobody (the game writing it): its
  // time is there to show all the same, and its reads fail until it is let go.
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  if (GetLastError() != ERROR_SHARING_VIOLATION || !GetFileAttributesExW(path, GetFileExInfoStandard, &attributes) ||
      (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  hostFiles[slot] = INVALID_HANDLE_VALUE;
  info.haveTime = true;
  info.modified = SecondsSince1970(attributes.ftLastWriteTime);
  return true;
}

bool HostCreate(unsigned slot, std::span<const char> name, HostFileInfo& info) {
  // Never through a link: one named like the report, in a save pack say,
  // would have it empty or create any file the user may write. The entry
  // itself is opened, and cut to length 0 only when it is a file.
  wchar_t path[kNameLength + 1];
  if (!HostName(name, path)) {
    createError = ERROR_INVALID_NAME;
    return false;
  }
  if (!OpenHost(slot, path, GENERIC_WRITE, OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT, info)) {
    createError = GetLastError();
    return false;
  }
  BY_HANDLE_FILE_INFORMATION entry;
  if (!GetFileInformationByHandle(hostFiles[slot], &entry))
    createError = GetLastError();
  else if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
    createError = kLinkRefused;
  else if (SetEndOfFile(hostFiles[slot]))
    return true;
  else
    createError = GetLastError();
  CloseHandle(hostFiles[slot]);
  return false;
}

std::int64_t HostRead(unsigned slot, std::int64_t offset, std::uint8_t* bytes, std::size_t count) {
  if (hostFiles[slot] == INVALID_HANDLE_VALUE) return -1;
  // At an offset of its own, as pread: the file's position plays no part.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  if (ReadFile(hostFiles[slot], bytes, static_cast<DWORD>(count), &got, &at)) return got;
  return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

std::int64_t HostWrite(unsigned slot, const std::uint8_t* bytes, std::size_t count) {
  DWORD written = 0;
  return WriteFile(hostFiles[slot], bytes, static_cast<DWORD>(count), &written, nullptr) ? written : -1;
}

void HostClose(unsigned slot) {
  if (hostFiles[slot] != INVALID_HANDLE_VALUE) CloseHandle(hostFiles[slot]);
}

bool HostFindData(unsigned slot, std::int64_t offset, std::int64_t& data, std::int64_t& dataEnd) {
  LARGE_INTEGER size;
  if (hostFiles[slot] == INVALID_HANDLE_VALUE) return false;
  if (!GetFileSizeEx(hostFiles[slot], &size) || offset >= size.QuadPart) return false;
  // The first stored range from offset on; a file that is not sparse is one
  // range. Where the system cannot tell, the file is read as it stands.
  FILE_ALLOCATED_RANGE_BUFFER query{}, range{};
  query.FileOffset.QuadPart = offset;
  query.Length.QuadPart = size.QuadPart - offset;
  DWORD bytes = 0;
  if (!DeviceIoControl(hostFiles[slot], FSCTL_QUERY_ALLOCATED_RANGES, &query, sizeof query, &range, sizeof range,
                       &bytes, nullptr) &&
      GetLastError() != ERROR_MORE_DATA)
    return false;
  if (bytes < sizeof range) {
    // No stored range: a hole up to the end.
    data = size.QuadPart;
    dataEnd = kDataToTheEnd;
    return true;
  }
  data = std::max(range.FileOffset.QuadPart, offset);
  dataEnd = range.FileOffset.QuadPart + range.Length.QuadPart;
  return true;
}

const char* WhyCreateFailed() {
  return createError == kLinkRefused ? kLinkNotFollowed : SystemErrorText(createError);
}

bool FileExists(std::span<const char> name) {
  wchar_t path[kNameLength + 1];
  return HostName(name, path) && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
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
