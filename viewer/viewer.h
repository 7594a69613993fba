#pragma once
// The viewer as a step: the platform's loop hands it each input event.
#include "platform/screen.h"

// Enters the graphics screen, draws it and loads slot 1 of the game folder
// in the current directory.
void ViewerStart();
// Carries out one event; false once ESC has been handled and the display
// left (and for every event after that).
bool ViewerHandle(const InputEvent& event);
// The loop of a backend that waits for its input.
void RunViewer();
