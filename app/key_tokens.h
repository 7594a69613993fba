#pragma once
// Input scripts for talmerk-replay: tokens separated by blanks, tabs or line
// ends, one per key press, click or file change.
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"

// Appends the events of tokens to events. On an unknown token returns false
// and sets badToken.
bool ParseKeyTokens(std::string_view tokens, std::vector<InputEvent>& events, std::string& badToken);
