#pragma once
// Windows names things in UTF-16; the shared code speaks UTF-8.
#include <windows.h>

#include <string>
#include <string_view>

std::string Utf8FromWide(std::wstring_view text);
std::wstring WideFromUtf8(std::string_view text);

// The system's words for an error code, in the user's language, without a
// closing full stop.
std::string SystemErrorText(DWORD error);
