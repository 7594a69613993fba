#pragma once
// The SDL2 window backend, for the program's entry point.
#include <cstddef>
#include <vector>

// Opens the window. False if there is no display to open it on; why then
// holds a one-line reason.
bool OpenWindow(char* why, std::size_t whySize);

// With --serve started without a terminal: a second window, "TALMERK -
// phone", with the address's QR code (modules: size by size, true for dark)
// and the address.
void OpenPhoneWindow(const std::vector<bool>& modules, int size, const char* url);
