#pragma once
// Between the SDL2 window and the SDL2 keyboard.
#include <SDL.h>

#include <string>

// Alt+Enter.
void ToggleFullscreen();

// The keyboard's part of the events.
void OnKeyDown(const SDL_Keysym& keysym);
void OnTextInput(const char* text);
// The window lost the focus: keys held now are released elsewhere.
void ForgetHeldKeys();

// The title of the window.
void SetWindowTitle(const char* title);
// "TALMERK - " and the current folder.
void ShowFolderTitle();
// "TALMERK - " and a notice, until the next key.
void ShowTitleNotice(const std::string& notice);
void EndTitleNotice();

// PrintScreen.
void SaveScreenshot();
// A file or folder dropped on the window.
void OnDrop(const char* dropped);

// Asks the window manager for the frame of a window not yet shown; its answer
// comes as an event that SDL reads into the window's border sizes.
void RequestFrameExtents(SDL_Window* window);
