#pragma once
// Between the SDL2 window and the SDL2 keyboard.
#include <SDL.h>

// Shows the framebuffer in the window, scaled by a whole factor.
void PresentScreen();
// Alt+Enter.
void ToggleFullscreen();
