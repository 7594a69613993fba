#pragma once
// Screen and keyboard services: a 640 by 350 raster of 16 colour indices with
// an 80 by 25 grid of 8 by 14 text cells, and a PC-style keyboard.
//
// The drawing calls change the framebuffer at once. Which display shows it
// (a window, or none at all) is decided by the backend linked in.
#include <cstdint>
#include <span>

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 350;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;

// Switches to the graphics screen: every pixel colour 0. On a fresh start
// after a restart event the game folder chosen is the current directory from
// here on, and no watch set before is left.
void EnterGraphics();
// Gives the display back as it was before EnterGraphics.
void LeaveGraphics();

// Returns the previous colour.
std::uint8_t SetTextColour(std::uint8_t colour);
// Row and column counted from 1.
void GotoCell(std::uint16_t row, std::uint16_t column);
// Writes the characters before the first NUL, at most text.size() of them.
void WriteText(std::span<const char> text);

// Pixels off the screen are left out.
void Plot(int x, int y, std::uint8_t colour);
void Line(int x1, int y1, int x2, int y2, std::uint8_t colour);
void Rectangle(int x1, int y1, int x2, int y2, std::uint8_t colour, bool fill);

// What the user does: type (one event per byte of the PC's key stream: a
// key's character code, or for a key without one 0 and then its PC scan
// code; no echo), click a screen pixel, save the game, or point the program
// at another game folder, which is then the current directory and calls for
// a fresh start.
//
// A files-changed event tells which watched files changed and which of them
// was written last; none was when they were only removed, touched or
// renamed with their folders, or when the system lost count of its changes.
inline constexpr std::uint8_t kNothingWritten = 0xFF;
struct InputEvent {
  enum Kind : std::uint8_t { kKey, kClick, kFilesChanged, kRestart } kind;
  std::uint8_t key;    // kKey: one byte of the key stream
  std::int16_t x, y;   // kClick: the screen pixel
  std::uint16_t tags;  // kFilesChanged: a bit for each watched file that changed
  std::uint8_t written = kNothingWritten;  // kFilesChanged: the tag of the file written last
};
// In a backend that waits: shows the screen, waits for the next event
// without using the processor, and returns it.
InputEvent ReadInput();

// What came of the user's call for the report (the key D), for a display
// that can say so beside the screen, as a window's title: begun in the file
// of this name in the current directory, not created there (the file
// services know why), or not begun, the folder holding no save folders.
enum class ReportStart : std::uint8_t { kBegun, kNotCreated, kNoSaveFolders };
void TellReportStart(std::span<const char> name, ReportStart start);
// A save took the panels to another slot than the one shown, for a display
// that can say so beside the screen: which slot was saved, and when.
void TellSaveFollowed(std::uint16_t slot);

// Asks for a kFilesChanged event with bit tag (0 to 15) set whenever the file
// of this name, or a folder on its way, is written, created, removed or
// renamed. A file written in several writes is reported once its writer has
// finished. Where that cannot be watched, nothing is ever reported.
void WatchFile(std::span<const char> name, unsigned tag);
// Before the watched file of this tag is read: waits while it is being
// written, until its writer has finished or for a second at most, and where
// another program can hold it so that it cannot be read, while it is held,
// for a few seconds at most. What the user does meanwhile waits for the
// viewer in its order; ESC ends the wait at once. A file that outlasted a
// wait is read as it stands, and not waited for again until it is finished.
void AwaitFinishedFile(unsigned tag);
