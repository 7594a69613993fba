#pragma once
// Runs the viewer off-screen in a scratch game directory and reads its screen
// back: pixels, and text cells decoded with the glyph table.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "platform/screen.h"

// One 14-byte unit record.
std::vector<std::uint8_t> Record(int row, int column, int level, int side, int status);
std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b);
// A slot file of count units of every side and several statuses, written a
// thousand at a time.
void WriteUnits(const std::string& path, int count);
// A date and time of day as the C library holds them.
std::tm Calendar(int year, int month, int day, int hour, int minute, int second);
// Sets a file's modification time, given in UTC; false if it cannot.
bool SetModified(const std::string& path, int year, int month, int day, int hour, int minute, int second);
// Key tokens as talmerk-replay takes them.
std::vector<InputEvent> Keys(const std::string& tokens);

class ScratchGame : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:

  // Writes GAME_<slot>\TALMERK.DAT.
  void WriteSlot(int slot, const std::vector<std::uint8_t>& bytes);
  void WriteFile(const std::string& relative, const std::vector<std::uint8_t>& bytes);
  std::string Path(const std::string& relative) const { return dir + "/" + relative; }
  // The whole file, or "<missing>".
  std::string ReadFile(const std::string& relative) const;
  // Runs the viewer on keys; the screen is then as it stood when ESC came.
  void Run(const std::vector<InputEvent>& keys);
  void Run(const std::string& tokens) { Run(Keys(tokens)); }
  // The same in steps, for what happens between two keys: Start, Hand as
  // often as needed, End.
  void Start();
  void Hand(const std::string& tokens) { Hand(Keys(tokens)); }
  void Hand(const std::vector<InputEvent>& events);
  void End();

  std::string dir;

 private:
  std::string startDirectory;
  bool running = false;
};

// The file services called straight from a test: the scratch game folder is
// the current directory, and every file is closed at the end.
class InScratchGame : public ScratchGame {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  std::string back;
};

// A DOS name as the file services take it, its NUL included.
std::span<const char> DosName(const char* name);

// The screen of the last run as it stood when ESC came.
std::uint8_t Pixel(int x, int y);
std::vector<std::uint8_t> FinalScreenCopy();
// The characters of text cells (row, column from 1); an undecodable cell is '?'
// and a blank one ' '.
std::string Text(int row, int column, int length);
// The same on any screen of colour indices.
std::string TextOf(const std::uint8_t* screen, int row, int column, int length);
// Equal screens but for the key-code readout (row 14, columns 60 and 61).
bool SameButKeyCode(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);
// Pixels inside the four panels that are not black.
int PanelPixelsNotBlack();
// The colour of a cell's glyph pixels, or -1 for a blank cell.
int CellColour(int row, int column);
