#pragma once
// The SDL2 window backend, for the program's entry point.
#include <cstddef>

// Opens the window. False if there is no display to open it on; why then
// holds a one-line reason.
bool OpenWindow(char* why, std::size_t whySize);
