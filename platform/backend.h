#pragma once
// The contract of a display backend: what each backend (a window, a browser
// canvas, none at all) defines, and the shared pieces it builds on. A new
// backend reads this header and nothing else.
//
// The drawing services of screen.h are shared: they change one framebuffer
// of colour indices, and a backend only shows it. Input, too, goes through
// one shared queue: a backend pushes what the user did and the viewer's
// ReadKey and ReadInput take it from there.
#include <cstdint>

#include "platform/screen.h"

// ---- Defined by each backend ----

// Makes the screen ready: calls ResetScreen, and whatever the display needs.
void EnterGraphics();
// Gives the display back as it was found.
void LeaveGraphics();
// Shows the framebuffer as it stands now.
void PresentScreen();
// Waits until at least one event has been pushed, showing the screen first;
// uses no processor time while it waits. A backend whose input has ended for
// good pushes ESC.
void WaitForInput();
// Pushes a files-changed event with bit tag set whenever the named file, or
// a folder on its way, changes (declared in screen.h). A backend that cannot
// watch does nothing: keys go on working.
void WatchFile(std::span<const char> name, unsigned tag);

// ---- Shared, for the backends ----

// The framebuffer, row by row: kScreenWidth * kScreenHeight colour indices.
const std::uint8_t* ScreenPixels();

struct Rgb {
  std::uint8_t r, g, b;
};
// The 16 colours as 8-bit red, green, blue.
extern const Rgb kPalette[16];

// Every pixel colour 0, text position (1, 1), text colour 15.
void ResetScreen();

// One byte of the BIOS key stream.
void PushKey(std::uint8_t code);
// 0 and the scan code, as one key.
void PushExtendedKey(std::uint8_t scanCode);
// A left click on screen pixel (x, y).
void PushClick(int x, int y);
// Files whose watch tags are the set bits of tags changed.
void PushFilesChanged(std::uint16_t tags);
// The current directory is another game folder now: the viewer starts again
// there. Watches set before are the backend's to drop.
void PushRestart();
// True when the queue holds something for the viewer.
bool InputWaiting();
// Empties the queue (a backend that starts again).
void ClearInput();
