#pragma once
// Between the SDL2 window and the SDL2 keyboard.
#include <SDL.h>

// Alt+Enter.
void ToggleFullscreen();

// The picture in the window (sdl_present.cpp). StartPresenting makes what
// presenting needs, before the window is shown; false, with SDL's error set,
// if it cannot.
bool StartPresenting(SDL_Window* window);
void StopPresenting();
// The window lost its contents or changed its size: the whole picture again.
void RepaintWindow();
// The largest whole factor by which the screen fits width by height.
int FittingScale(int width, int height);
// Window coordinates (as SDL's mouse events give them) to a screen pixel;
// false on the black border around the picture.
bool WindowToScreen(int wx, int wy, int& px, int& py);

// The keyboard's part of the events.
void OnKeyDown(const SDL_Keysym& keysym);
void OnTextInput(const char* text);
// The window lost the focus: keys held now are released elsewhere.
void ForgetHeldKeys();
