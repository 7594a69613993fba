#pragma once
// Between the SDL2 window and the SDL2 keyboard.
#include <SDL.h>

// Alt+Enter.
void ToggleFullscreen();
