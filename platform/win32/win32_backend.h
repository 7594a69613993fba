#pragma once
// Between the parts of the Win32 backend.
#include <windows.h>

#include <cstdint>

#include "platform/window/window_title.h"

// Posted by the watching thread when a watched file changed.
inline constexpr UINT kFilesChangedMessage = WM_APP + 1;
// Posted by the folder chooser's thread when the system's dialog did not
// come up.
inline constexpr UINT kChooserFailedMessage = WM_APP + 2;

HWND MainWindow();
// Shows the framebuffer in the window.
void PresentScreen();
// Every message to the window, sent on to the parts below.
LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The window's part of the messages; false when it leaves one to the others.
bool OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
// Alt+Enter.
void ToggleFullscreen();

// The keyboard's part: keys for the viewer; false when it leaves the
// message to the system.
bool OnKeyMessage(UINT message, WPARAM wParam, LPARAM lParam);

// The watching thread's part. The watches are set while the viewer starts
// and take effect when it first waits.
void StartWatching();
void OnFilesChangedMessage();
void OnChangesDueTimer();
void StopWatching();

// As the viewer starts again: the folder of a drop, if one came, becomes the
// current directory.
void EnterDroppedFolder();

// PrintScreen or Ctrl+F5: the picture into the user's Pictures folder; the
// title says where.
void SaveScreenshot();
// Ctrl+O: the system's folder dialog, beside the message loop; the folder
// chosen comes as a drop.
void ChooseFolder();
