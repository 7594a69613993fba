#pragma once
// Between the parts of the SDL2 backend: window, keyboard, events and the
// file watcher.
#include <SDL.h>

#include <string>

// Once SDL is running: SIGHUP becomes a quit event, as SIGINT and SIGTERM do.
void QuitOnHangup();

// Alt+Enter.
void ToggleFullscreen();

// The picture in the window (sdl_present.cpp, with WindowToScreen below). StartPresenting makes what
// presenting needs, before the window is shown; false, with SDL's error set,
// if it cannot.
bool StartPresenting(SDL_Window* window);
void StopPresenting();
// Shows what changed in the framebuffer since the last time.
void PresentScreen();
// The window lost its contents: the whole picture again. (PresentScreen
// draws the whole picture by itself when the window's size changed.)
void RepaintWindow();

// The keyboard's part of the events.
void OnKeyDown(const SDL_Keysym& keysym);
void OnTextInput(const char* text);
// The window lost the focus: keys held now are released elsewhere.
void ForgetHeldKeys();

// The screen pixel under a point of the window (SDL's mouse coordinates);
// false on the black border around the picture.
bool WindowToScreen(int windowX, int windowY, int& x, int& y);

// The file watcher. Drops every watch and ends its thread.
void DropWatches();
// The event by which the watcher wakes the wait.
bool IsWatchEvent(const SDL_Event& event);
// Takes in what changed; the viewer hears of it when the burst is over.
void ReadFileChanges();
// Milliseconds until the changes of a burst are due, -1 when none wait.
int ChangesDueIn();
// Pushes the changes of a burst that is over.
void PushDueChanges();

// The title of the window.
void SetWindowTitle(const char* title);
// "TALMERK - " and the current folder.
void ShowFolderTitle();
// "TALMERK - " and a notice, until the next key.
void ShowTitleNotice(const std::string& notice);
void EndTitleNotice();
// The folder title again, unless a notice stands.
void RefreshFolderTitle();

// PrintScreen.
void SaveScreenshot();
// A file or folder dropped on the window.
void OnDrop(const char* dropped);

// Asks the window manager for the frame of a window not yet shown; its answer
// comes as an event that SDL reads into the window's border sizes. False
// when no window manager runs to answer, so that there is no frame.
bool RequestFrameExtents(SDL_Window* window);
