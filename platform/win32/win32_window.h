#pragma once
// The Win32 window backend, for the program's entry point.

// Opens the window. False if it cannot be made.
bool OpenWindow();
