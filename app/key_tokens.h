#pragma once
// Key scripts for talmerk-replay: blank-separated tokens, one per key press.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Appends the ReadKey results of tokens to keys. On an unknown token returns
// false and sets badToken.
bool ParseKeyTokens(std::string_view tokens, std::vector<std::uint8_t>& keys, std::string& badToken);
