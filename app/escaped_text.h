#pragma once
// Escaped text for messages put together with printf (the Linux programs).
#include <string>
#include <string_view>

// text as it may stand in a one-line message (TakeEscaped).
std::string Escaped(std::string_view text);
