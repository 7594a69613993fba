/*
 * Conversions go straight into the caller's room, one unit held back for the NUL, and error texts
 * take the same way after trimming.
 */
#include "platform/win32/wide_text.h"

#include "platform/window/fixed_text.h"

std::size_t Utf8FromWide(std::wstring_view text, std::span<char> room) {
  const int made = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), room.data(),
                                       static_cast<int>(room.size()) - 1, nullptr, nullptr);
  // A failed call may leave part of the text in room; length 0 puts the NUL in front of it.
  const std::size_t length = text.empty() || made <= 0 ? 0 : static_cast<std::size_t>(made);
  room[length] = '\0';
  return length;
}

std::size_t WideFromUtf8(std::string_view text, std::span<wchar_t> room) {
  const int made = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), room.data(),
                                       static_cast<int>(room.size()) - 1);
  const std::size_t length = text.empty() || made <= 0 ? 0 : static_cast<std::size_t>(made);
  room[length] = L'\0';
  return length;
}

const char* SystemErrorText(DWORD error) {
  static FixedText<char, 1024> text;
  wchar_t why[256];
  // System messages usually end in a full stop and a line break: "Access is denied." comes as 19
  // units and is cut to 16.
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, why,
                                sizeof why / sizeof *why, nullptr);
  while (length > 0 && (why[length - 1] == L'\r' || why[length - 1] == L'\n' || why[length - 1] == L'.')) --length;
  // The buffer outlives the call, so the last error's words go first.
  text.Clear();
  if (length == 0)
    (text << "error ").Number(error);
  else
    text.length = Utf8FromWide(std::wstring_view(why, length), text.text);
  return text.text;
}
