// The file services on Windows: what the system itself decides there.
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/files.h"
#include "tests/session.h"

namespace {

using Win32Files = InScratchGame;

std::uint8_t FirstByte(const char* name) {
  const FileHandle handle = OpenRead(DosName(name));
  std::uint8_t byte = 0;
  if (handle != kNoFile && RdBin(handle, std::span(&byte, 1), 1) != 1) byte = 0;
  Close(handle);
  return byte;
}

TEST_F(Win32Files, DosNamesInAnyCaseWithBackslashes) {
  std::filesystem::create_directories(Path("game_1"));
  WriteFile("game_1/talmerk.dat", {'l'});
  for (const char* name : {".\\GAME_1\\TALMERK.DAT", "GAME_1\\talmerk.dat", ".\\Game_1/TalMerk.Dat"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FirstByte(name), 'l');
    EXPECT_TRUE(FileExists(DosName(name)));
  }
  EXPECT_TRUE(FileExists(".\\game_1"));
  EXPECT_FALSE(FileExists(".\\GAME_1\\TALMERK.TXT"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_EQ(OpenRead(""), kNoFile);
}

TEST_F(Win32Files, OnlyDiskFilesAreOpened) {
  std::filesystem::create_directories(Path("GAME_2"));
  // The devices, a console among them, would block or never end.
  for (const char* name : {".\\GAME_2", "NUL", "CON", "CONIN$", "\\\\.\\pipe\\talmerk-none"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(OpenRead(DosName(name)), kNoFile);
  }
  EXPECT_EQ(Create("NUL"), kNoFile);
  EXPECT_EQ(Create("GAME_2"), kNoFile);
  EXPECT_TRUE(FileExists(".\\GAME_2"));
}

TEST_F(Win32Files, TheGameMayWriteRenameAndDeleteWhileAFileIsRead) {
  std::filesystem::create_directories(Path("GAME_1"));
  WriteFile("GAME_1/TALMERK.DAT", std::vector<std::uint8_t>(28, 'a'));
  const FileHandle reading = OpenRead(".\\GAME_1\\TALMERK.DAT");
  ASSERT_NE(reading, kNoFile);
  std::uint8_t record[14];
  EXPECT_EQ(RdBin(reading, record, 14), 14);
  // As a game saves: the old file moved aside, a new one written in its place.
  EXPECT_TRUE(MoveFileA(Path("GAME_1/TALMERK.DAT").c_str(), Path("GAME_1/TALMERK.OLD").c_str())) << GetLastError();
  WriteFile("GAME_1/TALMERK.DAT", {'b'});
  EXPECT_EQ(RdBin(reading, record, 14), 14);  // the old file, to its end
  Close(reading);
  EXPECT_EQ(FirstByte(".\\GAME_1\\TALMERK.DAT"), 'b');

  const FileHandle again = OpenRead(".\\GAME_1\\TALMERK.DAT");
  EXPECT_TRUE(DeleteFileA(Path("GAME_1/TALMERK.DAT").c_str())) << GetLastError();
  Close(again);
  EXPECT_FALSE(FileExists(".\\GAME_1\\TALMERK.DAT"));

  // A report being written can be read by others at the same time.
  const FileHandle report = Create("TALMERK!.TXT");
  WrText(report, "x");
  EXPECT_EQ(FirstByte("TALMERK!.TXT"), 0);  // nothing written out yet
  Close(report);
  EXPECT_EQ(ReadFile("TALMERK!.TXT"), "x");
}

// The game holds its save shared with nobody while it writes it: the slot
// still has its date, and nothing of the file is read until it is let go.
TEST_F(Win32Files, AFileHeldByTheGameHasItsDateButIsNotRead) {
  std::filesystem::create_directories(Path("GAME_1"));
  WriteFile("GAME_1/TALMERK.DAT", {'a'});
  ASSERT_TRUE(SetModified(Path("GAME_1/TALMERK.DAT"), 2003, 4, 5, 6, 7, 8));
  const HANDLE game = CreateFileA(Path("GAME_1/TALMERK.DAT").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(game, INVALID_HANDLE_VALUE);
  const FileHandle held = OpenRead(".\\GAME_1\\TALMERK.DAT");
  ASSERT_NE(held, kNoFile);
  StampRecord stamp{};
  EXPECT_TRUE(FileStamp(held, stamp));
  EXPECT_EQ(stamp.yearSince1900, 103);
  EXPECT_EQ(stamp.minute, 7);
  std::uint8_t byte = 0;
  EXPECT_EQ(RdBin(held, std::span(&byte, 1), 1), 0);
  Close(held);
  CloseHandle(game);
  EXPECT_EQ(FirstByte(".\\GAME_1\\TALMERK.DAT"), 'a');
}

TEST_F(Win32Files, PassingOverHolesDeliversTheFilesOwnBytes) {
  std::vector<std::uint8_t> bytes(14 * 5000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i % 251 + 1);
  WriteFile("units", bytes);
  // A sparse file with a hole in the middle, where the system keeps them.
  const HANDLE sparse = CreateFileA(Path("sparse").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(sparse, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  DeviceIoControl(sparse, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &done, nullptr);
  ::WriteFile(sparse, bytes.data(), 14, &done, nullptr);
  LARGE_INTEGER at;
  at.QuadPart = 14 * 100000;
  SetFilePointerEx(sparse, at, nullptr, FILE_BEGIN);
  ::WriteFile(sparse, bytes.data(), 28, &done, nullptr);
  CloseHandle(sparse);

  struct Case {
    const char* name;
    std::vector<std::uint8_t> expected;  // the non-zero records, in order
  } cases[] = {
      {"units", bytes},
      {"sparse", [&] {
         std::vector<std::uint8_t> records(bytes.begin(), bytes.begin() + 14);
         records.insert(records.end(), bytes.begin(), bytes.begin() + 28);
         return records;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileHandle handle = OpenRead(DosName(c.name));
    std::vector<std::uint8_t> got;
    std::uint8_t record[14];
    for (;;) {
      SkipHole(handle, 14);
      if (RdBin(handle, record, 14) != 14) break;
      if (std::any_of(record, record + 14, [](std::uint8_t b) { return b != 0; })) got.insert(got.end(), record, record + 14);
    }
    Close(handle);
    EXPECT_TRUE(got == c.expected) << got.size() << " bytes of units";
  }
}

}  // namespace
