#pragma once
// The one queue of what the user and the system do, filled by a backend's
// handlers and emptied by the viewer's step.
#include <cstdint>

#include "platform/screen.h"

// One byte of the BIOS key stream. ESC is never lost: in a full queue the
// newest key press or click makes room for it.
void PushKey(std::uint8_t code);
// 0 and the scan code, as one key.
void PushExtendedKey(std::uint8_t scanCode);
// A left click on screen pixel (x, y).
void PushClick(int x, int y);
// Files whose watch tags are the set bits of tags changed; the one of tag
// written was written last. Never lost: in a full queue the newest key press
// or click makes room for it.
void PushFilesChanged(std::uint16_t tags, std::uint8_t written);
// Another game folder was chosen: the viewer starts again there, the folder
// entered and the watches dropped by EnterGraphics when it takes this (see
// platform/backend.h).
void PushRestart();
// True when the queue holds ESC (the key, or a closed window or a signal
// passed on as it): a wait for a save ends at once.
bool EscapeWaiting();
// True when the queue holds something for the viewer.
bool InputWaiting();
// The oldest event of the queue; only while InputWaiting.
InputEvent TakeInput();
// Empties the queue (a backend that starts again).
void ClearInput();
