// PrintScreen: the 640 by 350 picture as an indexed PNG in the user's
// Pictures folder, named by the local time.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cwchar>
#include <vector>

#include "platform/backend.h"
#include "platform/indexed_png.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_backend.h"

void SaveScreenshot() {
  wchar_t note[2 * MAX_PATH];
  wchar_t* pictures = nullptr;
  if (SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &pictures) != S_OK) {
    CoTaskMemFree(pictures);
    ShowTitleNotice("screenshot not saved: no Pictures folder");
    return;
  }
  SYSTEMTIME now;
  GetLocalTime(&now);
  wchar_t path[MAX_PATH + 64];
  std::swprintf(path, sizeof path / sizeof *path, L"%ls\\talmerk-%04u%02u%02u-%02u%02u%02u.png", pictures,
                now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
  CoTaskMemFree(pictures);
  const std::vector<std::uint8_t> png = EncodeIndexedPng(ScreenPixels(), kScreenWidth, kScreenHeight);
  const HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  const bool saved = file != INVALID_HANDLE_VALUE &&
                     WriteFile(file, png.data(), static_cast<DWORD>(png.size()), &written, nullptr) &&
                     written == png.size();
  const DWORD error = GetLastError();
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    if (!saved) DeleteFileW(path);  // no half picture left behind
  }
  if (saved) {
    std::swprintf(note, sizeof note / sizeof *note, L"screenshot saved as %ls", path);
    ShowTitleNotice(Utf8FromWide(note));
  } else {
    ShowTitleNotice("screenshot not saved: " + SystemErrorText(error));
  }
}
