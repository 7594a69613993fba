#pragma once
// The off-screen display: the framebuffer without a window, keys from a script.
// Used by the tests and by talmerk-replay.
#include <cstdint>
#include <span>

// Keys that ReadKey returns, one byte per call; when they are used up, ReadKey
// returns ESC. The bytes must stay valid while the viewer runs.
void SetKeyScript(std::span<const std::uint8_t> keys);

// Called by ReadKey before it returns script byte index: lets a test change
// files between two keys. Null for none.
using KeyHook = void (*)(std::size_t index);
void SetKeyHook(KeyHook hook);

// The screen as it stood at the ReadKey call that returned ESC, which ended
// the run (before the key's code was shown).
const std::uint8_t* FinalScreen();

// Writes pixels (kScreenWidth * kScreenHeight colour indices) as an indexed
// PNG with the 16-colour palette. False if the file could not be written.
bool WriteScreenshotPng(const char* path, const std::uint8_t* pixels);
