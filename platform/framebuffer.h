#pragma once
// Shared by the display backends, not by the viewer.

// Every pixel colour 0, text position (1, 1), text colour 15.
void ResetScreen();
