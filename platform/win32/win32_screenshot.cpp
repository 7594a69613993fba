// PrintScreen: the 640 by 350 picture as an indexed PNG in the user's
// Pictures folder, named by the local time.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <ctime>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/indexed_png.h"
#include "platform/screenshot_name.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_backend.h"

namespace {

// Writes the bytes whole; 0, or the system's reason for the first failure.
DWORD WriteWhole(HANDLE file, const std::vector<std::uint8_t>& bytes) {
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
  if (SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &pictures) != S_OK) {
    CoTaskMemFree(pictures);
    ShowTitleNotice("screenshot not saved: no Pictures folder");
    return;
  }
  const std::wstring folder = pictures;
  CoTaskMemFree(pictures);
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::tm local{};
  local.tm_year = now.wYear - 1900;
  local.tm_mon = now.wMonth - 1;
  local.tm_mday = now.wDay;
  local.tm_hour = now.wHour;
  local.tm_min = now.wMinute;
  local.tm_sec = now.wSecond;
  const std::vector<std::uint8_t> png = EncodeIndexedPng(ScreenPixels(), kScreenWidth, kScreenHeight);
  DWORD error = 0;
  std::wstring path;
  std::string name;
  const Saved saved = SaveUnderFreeName(
      local,
      [&](const std::string& tried) {
        path = folder + L"\\" + WideFromUtf8(tried);
        const HANDLE file =
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
          error = GetLastError();
          return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Saved::kNameTaken : Saved::kFailed;
        }
        error = WriteWhole(file, png);
        if (!CloseHandle(file) && error == 0) error = GetLastError();
        if (error == 0) return Saved::kYes;
        DeleteFileW(path.c_str());  // made just now: no half picture stays
        return Saved::kFailed;
      },
      name);
  if (saved == Saved::kYes) {
    ShowTitleNotice("screenshot saved as " + Utf8FromWide(path));
  } else {
    ShowTitleNotice("screenshot not saved: " + SystemErrorText(error));
  }
}
