#pragma once
// The off-screen display: the framebuffer without a window, input from a
// script. Used by the tests and by talmerk-replay.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/screen.h"

// What ReadInput returns, one event per wait; when they are used up, ESC
// follows. The events must stay valid while the viewer runs.
void SetInputScript(std::span<const InputEvent> events);

// Called before script event index is handed over: lets a test change files
// between two keys. Null for none.
using InputHook = void (*)(std::size_t index);
void SetInputHook(InputHook hook);

// The screen as it stood when the ESC that ended the run was read (before
// the key's code was shown).
const std::uint8_t* FinalScreen();
