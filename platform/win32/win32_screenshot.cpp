// PrintScreen: the 640 by 350 picture as an indexed PNG in the user's
// Pictures folder, named by the local time.
#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <cwchar>
#include <string_view>

#include "platform/backend.h"
#include "platform/indexed_png.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_backend.h"

namespace {

// The known folder of the user's pictures.
constexpr GUID kPicturesFolder = {0x33E28130, 0x4E1E, 0x4676, {0x83, 0x5A, 0x98, 0x39, 0x5C, 0x3B, 0xC3, 0xBB}};

std::uint8_t png[IndexedPngRoom(kScreenWidth, kScreenHeight)];

// A text growing in room of N characters; what does not fit is left out.
template <typename Char, std::size_t N>
struct Text {
  Char text[N] = {};
  std::size_t length = 0;

  Text& operator<<(std::basic_string_view<Char> piece) {
    for (const Char c : piece)
      if (length + 1 < N) text[length++] = c;
    text[length] = Char('\0');
    return *this;
  }
  // value in decimal with at least digits digits.
  Text& Number(unsigned long value, int digits) {
    Char written[20];
    int count = 0;
    do {
      written[count++] = static_cast<Char>('0' + value % 10);
      value /= 10;
    } while (value > 0 || count < digits);
    while (count > 0) *this << std::basic_string_view<Char>(&written[--count], 1);
    return *this;
  }
};

// The system's reason for a failure, in the user's language.
template <std::size_t N>
void DescribeError(DWORD error, Text<wchar_t, N>& why) {
  why.length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, why.text,
                              N, nullptr);
  if (why.length == 0) (why << L"error ").Number(error, 1);
  while (why.length > 0 && std::wcschr(L"\r\n.", why.text[why.length - 1])) why.text[--why.length] = L'\0';
}

// "screenshot ..." and a wide text, as the title's notice.
void ShowNotice(const char* start, std::wstring_view wide) {
  char note[4 * MAX_PATH];
  const std::size_t length = std::strlen(start);
  std::memcpy(note, start, length);
  const std::size_t added = Utf8FromWide(wide, std::span(note + length, sizeof note - length));
  ShowTitleNotice(std::string_view(note, length + added));
}

}  // namespace

void SaveScreenshot() {
  wchar_t* pictures = nullptr;
  if (SHGetKnownFolderPath(kPicturesFolder, KF_FLAG_CREATE, nullptr, &pictures) != S_OK) {
    CoTaskMemFree(pictures);
    ShowTitleNotice("screenshot not saved: no Pictures folder");
    return;
  }
  SYSTEMTIME now;
  GetLocalTime(&now);
  Text<wchar_t, MAX_PATH + 64> path;
  (path << pictures << L"\\talmerk-").Number(now.wYear, 4).Number(now.wMonth, 2).Number(now.wDay, 2) << L"-";
  path.Number(now.wHour, 2).Number(now.wMinute, 2).Number(now.wSecond, 2) << L".png";
  CoTaskMemFree(pictures);
  const std::size_t size = EncodeIndexedPng(ScreenPixels(), kScreenWidth, kScreenHeight, png);
  const HANDLE file = size == 0 ? INVALID_HANDLE_VALUE
                                : CreateFileW(path.text, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                              FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  const bool saved = file != INVALID_HANDLE_VALUE &&
                     WriteFile(file, png, static_cast<DWORD>(size), &written, nullptr) && written == size;
  const DWORD error = size == 0 ? ERROR_NOT_ENOUGH_MEMORY : GetLastError();
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    if (!saved) DeleteFileW(path.text);  // no half picture left behind
  }
  if (saved) {
    ShowNotice("screenshot saved as ", path.text);
    return;
  }
  Text<wchar_t, 256> why;
  DescribeError(error, why);
  ShowNotice("screenshot not saved: ", why.text);
}
