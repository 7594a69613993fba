#pragma once
// Between the parts of the SDL2 backend: window, keyboard, events and the
// file watch.
#include <SDL.h>

#include <cstdint>

#include "platform/window/window_title.h"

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

// The keyboard's part of the events: keys for the viewer.
void OnKeyDown(const SDL_KeyboardEvent& event);
void OnTextInput(const char* text);
// The window lost the focus: keys held now are released elsewhere.
void ForgetHeldKeys();

// Keys down when the window is made or gets the keyboard were pressed for
// another window (ESC held while it opens): from the window made on, their
// presses are passed over until they are let go (x11_keymap.cpp).
void WatchKeysHeldBefore(SDL_Window* window);
// Whether event belongs to the press of such a key, and is not the viewer's.
bool PassOver(const SDL_Event& event);

// The character the layout types unshifted on the key at a PC scan code of
// the main block, from the X server of the window; 0 when SDL shows the
// window elsewhere or the key types none.
char32_t UnshiftedOnX11(SDL_Window* window, std::uint8_t pcScanCode);

// The screen pixel under a point of the window (SDL's mouse coordinates);
// false on the black border around the picture.
bool WindowToScreen(int windowX, int windowY, int& x, int& y);

// The file watch. Drops every watch and ends the thread that wakes the wait.
void DropWatches();
// The event by which the watch wakes the wait, and what follows it: the
// changes taken and held back until their burst is over.
bool IsWatchEvent(const SDL_Event& event);
void OnWatchEvent();
// The changes taken at once, also before the watch has woken the wait.
void TakeWatchChanges();

// PrintScreen, and Ctrl+F5 (where the desktop keeps PrintScreen for itself).
void SaveScreenshot();
// Ctrl+O: the folder chooser, which goes on beside the viewer; the folder
// chosen comes as a drop, and trouble with the chooser as an event of its
// own for the title. StopChoosingFolder closes it as the window goes.
void ChooseFolder();
bool IsChooserEvent(const SDL_Event& event);
void OnChooserEvent(const SDL_Event& event);
void StopChoosingFolder();
// A file or folder dropped on the window: its game folder is noted and a
// restart queued.
void OnDrop(const char* dropped);
// As the viewer starts again: the folder of the drop, if one came, becomes
// the current directory. Null when it did or none came, else "folder: why".
const char* EnterDroppedFolder();

// Asks the window manager for the frame of a window not yet shown; its answer
// comes as an event that SDL reads into the window's border sizes. False
// when no window manager runs to answer, so that there is no frame.
bool RequestFrameExtents(SDL_Window* window);
// The event that tells of a new frame (SDL has read its sizes by then), and
// what follows it: the first size fitted to that frame.
bool IsFrameChange(const SDL_Event& event);
void OnFrameChange();

// The phone window's events, and the viewer window's close while it is
// open (sdl_phone_window.cpp): true when the event was handled there.
bool OnPhoneWindowEvent(const SDL_WindowEvent& event);
bool InPhoneWindow(Uint32 windowID);
