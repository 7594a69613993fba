#pragma once
// What a backend (a window, a browser canvas, none at all) builds on.
//
// Each backend defines the display services of screen.h (EnterGraphics,
// LeaveGraphics, WatchFile, AwaitFinishedFile), and ReadInput where it waits
// for its input. The drawing services are shared: they change one
// framebuffer of colour indices that a backend only shows. What the user does
// goes into one shared queue (keys through the shared key translation); a
// backend that waits takes it from there in ReadInput for the viewer's
// RunViewer, the browser hands each queued event to ViewerHandle itself.
//
// The rules every backend keeps:
// - Handlers inside a wait only queue. AwaitFinishedFile runs in the middle
//   of a viewer step; what its handlers hear of (a key, a click, a folder
//   dropped, the window closed) goes into the queue, and nothing of what the
//   step reads or writes changes under it.
// - A restart changes nothing until the viewer takes it: a handler notes the
//   new game folder and calls PushRestart; EnterGraphics, as the viewer starts
//   again, makes that folder the current directory and drops the watches set
//   before, and the viewer sets its watches anew.
// - ESC ends a wait for a save at once (EscapeWaiting).
#include <cstdint>

#include "platform/screen.h"

// The framebuffer, row by row: kScreenWidth * kScreenHeight colour indices
// (every build but DOS, which draws into the EGA planes).
const std::uint8_t* ScreenPixels();

struct Rgb {
  std::uint8_t r, g, b;
};
// The 8-bit level of a 6-bit one (0 to 63), as the PC's colour registers hold them.
constexpr std::uint8_t EightBitLevel(int sixBit) { return static_cast<std::uint8_t>(sixBit * 255 / 63); }
// The 16 colours as 8-bit red, green, blue.
inline constexpr Rgb kPalette[16] = {
    {EightBitLevel(0), EightBitLevel(0), EightBitLevel(0)},    {EightBitLevel(0), EightBitLevel(0), EightBitLevel(42)},
    {EightBitLevel(0), EightBitLevel(42), EightBitLevel(0)},   {EightBitLevel(0), EightBitLevel(42), EightBitLevel(42)},
    {EightBitLevel(42), EightBitLevel(0), EightBitLevel(0)},   {EightBitLevel(42), EightBitLevel(0), EightBitLevel(42)},
    {EightBitLevel(42), EightBitLevel(21), EightBitLevel(0)},  {EightBitLevel(42), EightBitLevel(42), EightBitLevel(42)},
    {EightBitLevel(21), EightBitLevel(21), EightBitLevel(21)}, {EightBitLevel(21), EightBitLevel(21), EightBitLevel(63)},
    {EightBitLevel(21), EightBitLevel(63), EightBitLevel(21)}, {EightBitLevel(21), EightBitLevel(63), EightBitLevel(63)},
    {EightBitLevel(63), EightBitLevel(21), EightBitLevel(21)}, {EightBitLevel(63), EightBitLevel(21), EightBitLevel(63)},
    {EightBitLevel(63), EightBitLevel(63), EightBitLevel(21)}, {EightBitLevel(63), EightBitLevel(63), EightBitLevel(63)},
};

// Every pixel colour 0, text position (1, 1), text colour 15.
void ResetScreen();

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
// entered and the watches dropped by EnterGraphics when it takes this.
void PushRestart();
// True when the queue holds something for the viewer.
bool InputWaiting();
// True when the queue holds ESC (the key, or a closed window or a signal
// passed on as it): a wait for a save ends at once.
bool EscapeWaiting();
// The oldest event of the queue; only while InputWaiting.
InputEvent TakeInput();
// Empties the queue (a backend that starts again).
void ClearInput();
