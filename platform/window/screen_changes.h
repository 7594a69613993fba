#pragma once
// What a window shows of the framebuffer, so that a present sends only what
// changed: a key changes a few text cells here and there, and one rectangle
// around all of them would be hundreds of times larger.
#include <span>

// A rectangle of screen pixels.
struct ScreenArea {
  int x, y, width, height;
};

// The most rectangles TakeScreenChanges gives.
inline constexpr int kMaxScreenChanges = 32;

// What changed in the framebuffer since the last call, which then counts as
// shown: the changed text cells joined into rectangles (neighbours on a text
// row, then runs of the same width one above the other), each cut down to
// the pixels that changed in it; one rectangle around all of them if there
// would be more than kMaxScreenChanges. The whole screen at the first call,
// and when whole is true (the window lost its picture or changed its size).
// Empty when nothing changed.
std::span<const ScreenArea> TakeScreenChanges(bool whole);
