// Folders and small whole files by their UTF-8 paths, on Windows.
#define _CRT_RAND_S  // rand_s: random numbers from the system's generator
#include "platform/backend.h"

#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "platform/win32/wide_text.h"

namespace {

// The path in the system's characters; false when it does not fit.
bool Wide(const char* path, wchar_t (&wide)[kFolderCapacity]) {
  // A count of 0 comes back for an empty path too, so that one is let through by its first byte.
  return WideFromUtf8(path, wide) > 0 || path[0] == '\0';
}

// Call it straight after the call that failed: another system call may overwrite the code.
const char* LastError() { return SystemErrorText(GetLastError()); }

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Each folder on the way to path made where it is missing; those that cannot
// be (a drive, a share) are passed over.
void MakeFoldersAbove(wchar_t* path) {
  // From C:\a\b.txt this tries C: and then C:\a. The last part, with no separator after it, is
  // never made, and a leading separator is stepped over.
  for (wchar_t* at = path + 1; *at; ++at) {
    if (!IsSeparator(*at) || IsSeparator(at[-1])) continue;
    const wchar_t separator = *at;
    *at = L'\0';
    // The result is ignored, as a folder already there fails too; one really missing shows when
    // the file is created.
    CreateDirectoryW(path, nullptr);
    *at = separator;
  }
}

}  // namespace

const char* LookAt(const char* path, bool& isFolder) {
  static wchar_t wide[kFolderCapacity];
  if (!Wide(path, wide)) return SystemErrorText(ERROR_FILENAME_EXCED_RANGE);
  const DWORD attributes = GetFileAttributesW(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
  // Set only on success; after an error the caller's value is unchanged.
  isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return nullptr;
}

const char* EnterFolder(const char* folder) {
  static wchar_t wide[kFolderCapacity];
  if (!Wide(folder, wide)) return SystemErrorText(ERROR_FILENAME_EXCED_RANGE);
  return SetCurrentDirectoryW(wide) ? nullptr : LastError();
}

bool CurrentFolder(char (&folder)[kFolderCapacity]) {
  static wchar_t wide[kFolderCapacity];
  const DWORD length = GetCurrentDirectoryW(kFolderCapacity, wide);
  // When the buffer is too small, the call returns the size needed, terminator included, so a
  // length at or over the capacity means nothing usable was written.
  return length > 0 && length < kFolderCapacity && Utf8FromWide(std::wstring_view(wide, length), folder) > 0;
}

bool ScanDirectory(const char* folder, EntryVisitor visit, void* context) {
  // Two more characters for the \* put after the longest folder.
  static wchar_t pattern[kFolderCapacity + 2];
  const std::size_t length = WideFromUtf8(folder, std::span(pattern, kFolderCapacity));
  if (length == 0) return false;
  std::wcscpy(pattern + length, IsSeparator(pattern[length - 1]) ? L"*" : L"\\*");
  WIN32_FIND_DATAW entry;
  const HANDLE scan = FindFirstFileExW(pattern, FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (scan == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;  // an empty drive
  // A UTF-16 unit takes at most three bytes in UTF-8, so any entry's name fits.
  char name[3 * MAX_PATH];
  bool going = true;
  // A name that cannot be converted is skipped. A visitor returning false ends the scan, which
  // still counts as a success.
  do going = Utf8FromWide(entry.cFileName, name) == 0 || visit(name, context);
  while (going && FindNextFileW(scan, &entry));
  FindClose(scan);
  return true;
}

long ReadRegularFile(const char* path, std::span<char> bytes) {
  static wchar_t wide[kFolderCapacity];
  if (!Wide(path, wide)) return -1;
  const DWORD attributes = GetFileAttributesW(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
    return -1;
  const HANDLE file = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  long got = GetFileType(file) == FILE_TYPE_DISK ? 0 : -1;
  // Stops at the end of the file or when bytes is full, so a longer file is cut without a sign.
  while (got >= 0 && static_cast<std::size_t>(got) < bytes.size()) {
    DWORD read = 0;
    if (!ReadFile(file, bytes.data() + got, static_cast<DWORD>(bytes.size() - got), &read, nullptr))
      got = -1;
    else if (read == 0)
      break;
    else
      got += read;
  }
  CloseHandle(file);
  return got;
}

bool ReplaceWholeFile(const char* path, std::span<const char> bytes) {
  static wchar_t file[kFolderCapacity], fresh[kFolderCapacity + 16];
  if (!Wide(path, file)) return false;
  MakeFoldersAbove(file);
  // Written beside it under a name with a random part, made only where none
  // exists: a fixed name would be shared by two runs writing at once, each
  // replacing the other's half-written bytes.
  HANDLE out = INVALID_HANDLE_VALUE;
  for (int tries = 0; out == INVALID_HANDLE_VALUE && tries < 16; ++tries) {
    unsigned random;
    if (rand_s(&random) != 0) return false;
    wchar_t* at = std::wcscpy(fresh, file) + std::wcslen(file);
    *at++ = L'-';
    for (int shift = 28; shift >= 0; shift -= 4) *at++ = L"0123456789abcdef"[(random >> shift) & 15];
    std::wcscpy(at, L".new");
    out = CreateFileW(fresh, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (out == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool whole = WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size();
  whole = CloseHandle(out) && whole;
  if (whole && MoveFileExW(fresh, file, MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFileW(fresh);
  return false;
}
