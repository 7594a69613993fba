// PrintScreen: the 640 by 350 picture as an indexed PNG in the user's
// Pictures folder, named by the local time.
#include <windows.h>
#include <shlobj.h>

#include <ctime>

#include "platform/backend.h"
#include "platform/window/fixed_text.h"
#include "platform/window/game_folder.h"
#include "platform/window/indexed_png.h"
#include "platform/window/screenshot_name.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_backend.h"

namespace {

// The known folder of the user's pictures.
constexpr GUID kPicturesFolder = {0x33E28130, 0x4E1E, 0x4676, {0x83, 0x5A, 0x98, 0x39, 0x5C, 0x3B, 0xC3, 0xBB}};

std::uint8_t png[IndexedPngRoom(kScreenWidth, kScreenHeight)];
FixedText<wchar_t, kFolderCapacity> path;
char shownPath[3 * kFolderCapacity];

// Writes the bytes whole; 0, or the system's reason for the first failure.
DWORD WriteWhole(HANDLE file, std::span<const std::uint8_t> bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr))
      return GetLastError();
    if (written == 0) return ERROR_DISK_FULL;  // a write that takes nothing without an error
    done += written;
  }
  return 0;
}

}  // namespace

void SaveScreenshot() {
  wchar_t* pictures = nullptr;
  if (SHGetKnownFolderPath(kPicturesFolder, KF_FLAG_CREATE, nullptr, &pictures) != S_OK) {
    CoTaskMemFree(pictures);
    ShowTitleNotice({"screenshot not saved: no Pictures folder"});
    return;
  }
  path.Clear();
  path << pictures << L'\\';
  CoTaskMemFree(pictures);
  const std::size_t folderLength = path.length;
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::tm local{};
  local.tm_year = now.wYear - 1900;
  local.tm_mon = now.wMonth - 1;
  local.tm_mday = now.wDay;
  local.tm_hour = now.wHour;
  local.tm_min = now.wMinute;
  local.tm_sec = now.wSecond;
  const std::size_t size = EncodeIndexedPng(ScreenPixels(), kScreenWidth, kScreenHeight, png);
  DWORD error = ERROR_NOT_ENOUGH_MEMORY;
  char name[kScreenshotNameRoom];
  const auto save = [&](const char* tried) {
    path.KeepFirst(folderLength);
    for (; *tried; ++tried) path << static_cast<wchar_t>(*tried);  // the names are ASCII
    const HANDLE file = path.cut ? INVALID_HANDLE_VALUE
                                 : CreateFileW(path.text, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                               nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      error = path.cut ? ERROR_FILENAME_EXCED_RANGE : GetLastError();
      return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Saved::kNameTaken : Saved::kFailed;
    }
    error = WriteWhole(file, std::span(png, size));
    if (!CloseHandle(file) && error == 0) error = GetLastError();
    if (error == 0) return Saved::kYes;
    DeleteFileW(path.text);  // made just now: no half picture stays
    return Saved::kFailed;
  };
  if (size > 0 && SaveUnderFreeName(local, save, name) == Saved::kYes) {
    ShowTitleNotice({"screenshot saved as ", {shownPath, Utf8FromWide(path.View(), shownPath)}, UnfinishedNote()});
  } else {
    ShowTitleNotice({"screenshot not saved: ", SystemErrorText(error)});
  }
}
