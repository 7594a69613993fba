#pragma once
// Texts between UTF-8 and the system's UTF-16, in room of a fixed size, and
// the system's words for an error.
#include <windows.h>

#include <cstddef>
#include <span>
#include <string_view>

// text converted into room with a NUL after it; its length, or 0 (and
// room empty) when it does not fit.
std::size_t Utf8FromWide(std::wstring_view text, std::span<char> room);
std::size_t WideFromUtf8(std::string_view text, std::span<wchar_t> room);

// The system's words for an error code, in the user's language, without a
// closing full stop; valid until the next call.
const char* SystemErrorText(DWORD error);
