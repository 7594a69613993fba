/*
 * Builds save records, file dates and key events for tests, runs the viewer on them in a scratch
 * folder and reads back the picture it leaves. Run does a whole session; a test that wants to look
 * in between calls Start, Hand and End in that order. HandEvents and EndRun are given the one
 * finalScreen, which Pixel, Text, CellColour and the other readers then use, so a result must be
 * read or copied before the next session. Sessions also change the working directory of the whole
 * process and therefore cannot overlap.
 */
#include "tests/session.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/key_tokens.h"
#include "app/offscreen_run.h"
#include "platform/files.h"
#include "platform/shared/glyph_table.h"
#include "platform/screen.h"
#include "viewer/viewer.h"

namespace {
// One colour number per pixel, row after row. It is not cleared between sessions.
std::uint8_t finalScreen[kScreenWidth * kScreenHeight];
}  // namespace

// A record is 14 bytes, and those not set here stay 0. The casts keep the low eight bits, so 256
// would become 0.
std::vector<std::uint8_t> Record(int row, int column, int level, int side, int status) {
  std::vector<std::uint8_t> record(14, 0);
  record[0] = static_cast<std::uint8_t>(row);
  record[1] = static_cast<std::uint8_t>(column);
  record[2] = static_cast<std::uint8_t>(level);
  record[9] = static_cast<std::uint8_t>(side);
  record[10] = static_cast<std::uint8_t>(status);
  return record;
}

std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Repeats one block of 1000 records and cuts the last write short: a count of 2500 writes 14000,
// 14000 and 7000 bytes. A count of 0 leaves an empty file.
void WriteUnits(const std::string& path, int count) {
  std::vector<std::uint8_t> chunk;
  // The remainders keep rows in 1 to 64 and columns in 1 to 61. Record 64 is back at row 1 but in
  // column 4.
  for (int i = 0; i < 1000; ++i) chunk = chunk + Record(1 + i % 64, 1 + i % 61, i % 4, i % 3, i % 20);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (int written = 0; written < count; written += 1000)
    out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(14 * std::min(1000, count - written)));
}

// A tm counts years from 1900 and months from 0, so December 2026 is stored as 126 and 11. Nothing
// is normalised: second 60 stays 60.
std::tm Calendar(int year, int month, int day, int hour, int minute, int second) {
  std::tm when{};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  when.tm_sec = second;
  return when;
}

#ifdef _WIN32
bool SetModified(const std::string& path, int year, int month, int day, int hour, int minute, int second) {
  // The third field is the day of the week, which the conversion ignores. The time is taken as
  // UTC.
  const SYSTEMTIME when{static_cast<WORD>(year), static_cast<WORD>(month), 0, static_cast<WORD>(day),
                        static_cast<WORD>(hour), static_cast<WORD>(minute), static_cast<WORD>(second), 0};
  FILETIME time;
  if (!SystemTimeToFileTime(&when, &time)) return false;
  // Backup semantics let CreateFileA open a folder too, so folders can be dated as well.
  const HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool set = SetFileTime(file, nullptr, &time, &time) != 0;
  CloseHandle(file);
  return set;
}
#else
bool SetModified(const std::string& path, int year, int month, int day, int hour, int minute, int second) {
  std::tm when = Calendar(year, month, day, hour, minute, second);
  // timegm reads the fields as UTC whatever TZ says. The pair is access time and modification
  // time.
  const struct timespec times[2] = {{timegm(&when), 0}, {timegm(&when), 0}};
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}
#endif

std::vector<InputEvent> Keys(const std::string& tokens) {
  std::vector<InputEvent> keys;
  std::string bad;
  // A bad token fails the test and is printed, but the test goes on with the keys parsed so far.
  EXPECT_TRUE(ParseKeyTokens(tokens, keys, bad)) << bad;
  return keys;
}

#ifdef _WIN32
void ScratchGame::SetUp() {
  // Dates on the screen are local time: the tests run in a UTC time zone.
  char base[MAX_PATH];
  ASSERT_NE(GetTempPathA(MAX_PATH, base), 0u);
  // Counts upwards until a folder name is free; an error other than "already exists" ends the
  // set-up.
  for (unsigned n = GetTickCount() ^ GetCurrentProcessId();; ++n) {
    dir = std::string(base) + "talmerk-test-" + std::to_string(n);
    if (CreateDirectoryA(dir.c_str(), nullptr)) break;
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  }
}
#else
void ScratchGame::SetUp() {
  // Dates on the screen are local time; make that UTC everywhere.
  setenv("TZ", "UTC", 1);
  // Makes the C library take up the changed TZ.
  tzset();
  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/talmerk-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir = pattern;
  // The programs a test starts keep their settings here, not in the user's.
  setenv("XDG_CONFIG_HOME", Path(".config").c_str(), 1);
}
#endif

void ScratchGame::TearDown() {
  // Ending the session first closes its files and leaves the folder before it is deleted.
  if (running) End();
  std::filesystem::remove_all(dir);
}

void ScratchGame::WriteSlot(int slot, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(Path("GAME_" + std::to_string(slot)));
  WriteFile("GAME_" + std::to_string(slot) + "/TALMERK.DAT", bytes);
}

// The folder must exist already; WriteSlot creates its own. An existing file is replaced.
void ScratchGame::WriteFile(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(Path(relative), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string ScratchGame::ReadFile(const std::string& relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  // Keeps a file that cannot be opened apart from an empty one, which gives "".
  if (!in) return "<missing>";
  // In one piece: reports of many megabytes are read too.
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void ScratchGame::Run(const std::vector<InputEvent>& keys) {
  Start();
  running = HandEvents(keys, finalScreen);
  End();
}

void ScratchGame::Start() {
  // Saved before the change, since End returns to it.
  startDirectory = std::filesystem::current_path().string();
  std::filesystem::current_path(dir);
  ViewerStart();
  running = true;
}

void ScratchGame::Hand(const std::vector<InputEvent>& events) {
  // Once the viewer has ended itself, further events are dropped and the last picture stays.
  if (running) running = HandEvents(events, finalScreen);
}

// Also needed after the viewer has ended itself: EndRun is then skipped, but the files are still
// closed and the old directory restored.
void ScratchGame::End() {
  if (running) EndRun(finalScreen);
  running = false;
  CloseAllFiles();
  std::filesystem::current_path(startDirectory);
}

void InScratchGame::SetUp() {
  ScratchGame::SetUp();
  // Kept apart from startDirectory: a session started inside such a test returns to dir, and only
  // this path leads out of it.
  back = std::filesystem::current_path().string();
  std::filesystem::current_path(dir);
}

void InScratchGame::TearDown() {
  CloseAllFiles();
  std::filesystem::current_path(back);
  ScratchGame::TearDown();
}

// The length includes the closing NUL, so "AB" gives 3. The span points into name, which must
// outlive it.
std::span<const char> DosName(const char* name) { return {name, std::strlen(name) + 1}; }

std::uint8_t Pixel(int x, int y) { return finalScreen[y * kScreenWidth + x]; }

// A copy outlasts the next session, so two pictures can be compared with SameButKeyCode.
std::vector<std::uint8_t> FinalScreenCopy() { return std::vector<std::uint8_t>(std::begin(finalScreen), std::end(finalScreen)); }

namespace {

bool CellMatches(const std::uint8_t* screen, int row, int column, int code) {
  for (int y = 0; y < kGlyphHeight; ++y)
    for (int x = 0; x < kGlyphWidth; ++x) {
      // Any colour but 0 counts as set, so text is recognised in every colour, but only on black.
      const bool set = screen[((row - 1) * 14 + y) * kScreenWidth + (column - 1) * 8 + x] != 0;
      if (set != ((kGlyphs[code][y] & (0x80 >> x)) != 0)) return false;
    }
  return true;
}

// The first match wins, so a black cell reads as a space. A cell that matches no code tried gives
// '?', just like a real question mark.
char DecodeCell(const std::uint8_t* screen, int row, int column) {
  // Printable ASCII first, then the arrows, whose glyphs 10h, 11h, 1Eh and
  // 1Fh repeat.
  for (int code = 0x20; code < 0x7F; ++code)
    if (CellMatches(screen, row, column, code)) return static_cast<char>(code);
  for (int code = 0x18; code <= 0x1B; ++code)
    if (CellMatches(screen, row, column, code)) return static_cast<char>(code);
  for (int code = 0x80; code < 0x100; ++code)
    if (CellMatches(screen, row, column, code)) return static_cast<char>(code);
  return '?';
}

}  // namespace

// Nothing is clipped at the right edge: column + length - 1 must not pass 80.
std::string TextOf(const std::uint8_t* screen, int row, int column, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += DecodeCell(screen, row, column + i);
  return text;
}

std::string Text(int row, int column, int length) { return TextOf(finalScreen, row, column, length); }

bool SameButKeyCode(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      // Counted from 0 here: pixels x 472 to 487, y 182 to 195, which is text row 14, columns 60
      // and 61.
      const bool keyCode = y / 14 == 13 && x / 8 >= 59 && x / 8 <= 60;
      if (!keyCode && a[y * kScreenWidth + x] != b[y * kScreenWidth + x]) return false;
    }
  return true;
}

// Four panels of 64 by 64 pixels, 65 apart; the fourth spans x 296 to 359. The lines between them
// are left out, so the most it can return is 16384.
int PanelPixelsNotBlack() {
  int count = 0;
  for (int k = 0; k < 4; ++k)
    for (int y = 71; y <= 134; ++y)
      for (int x = 101 + 65 * k; x <= 164 + 65 * k; ++x) count += Pixel(x, y) != 0;
  return count;
}

// Gives the first colour found from the top left, or -1 for an all-black cell; 0 is never
// returned.
int CellColour(int row, int column) {
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 8; ++x)
      if (const std::uint8_t c = Pixel((column - 1) * 8 + x, (row - 1) * 14 + y)) return c;
  return -1;
}
