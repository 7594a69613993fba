#pragma once
// The viewer off-screen on a list of events, as talmerk-replay, the tests,
// the benchmark and the fuzzer run it.
#include <cstdint>
#include <span>

#include "platform/screen.h"

// The screen as it stood when the run's ESC came, before its code was shown.
using FinalScreen = std::span<std::uint8_t, kScreenWidth * kScreenHeight>;

// Hands events to the viewer started before; false once one of them was ESC,
// with finalScreen filled then.
bool HandEvents(std::span<const InputEvent> events, FinalScreen finalScreen);
// The ESC that follows when the events have run out.
void EndRun(FinalScreen finalScreen);
// ViewerStart in the current directory, the events, and ESC if none of them
// was one.
void RunEvents(std::span<const InputEvent> events, FinalScreen finalScreen);
