#pragma once
// Between the SDL2 window and the SDL2 keyboard.
#include <SDL.h>

// Once SDL is running: SIGHUP becomes a quit event, as SIGINT and SIGTERM do.
void QuitOnHangup();

// Alt+Enter.
void ToggleFullscreen();

// The keyboard's part of the events.
void OnKeyDown(const SDL_Keysym& keysym);
void OnTextInput(const char* text);
// The window lost the focus: keys held now are released elsewhere.
void ForgetHeldKeys();
