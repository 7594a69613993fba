#pragma once
// Names in DOS form resolved ignoring case, as on Linux: a folder of entries
// that differ only in case, and what each name finds there. The same cases
// for every file layer that resolves names so.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <span>

#include "platform/files.h"

namespace name_cases {

inline constexpr const char* kFolders[] = {"game_1", "Game_1", "GAME_2"};

struct File {
  const char* path;  // host path
  char content;      // its one byte
};
inline constexpr File kFiles[] = {
    {"game_1/talmerk.dat", 'l'},
    {"Game_1/TalMerk.dat", 'm'},
    {"GAME_2/TALMERK.DAT", 'e'},
    {"GAME_2/talmerk.dat", 'x'},
};

// In a folder made of kFolders and kFiles, names open what they should and
// exist where they should.
inline void ExpectNamesResolve() {
  struct Case {
    const char* name;
    char content;  // 0: cannot be opened
  } cases[] = {
      {".\\GAME_1\\TALMERK.DAT", 'm'},  // "Game_1" sorts before "game_1"
      {"GAME_1/talmerk.dat", 'm'},
      {".\\game_1\\talmerk.dat", 'l'},  // exact spelling wins
      {".\\GAME_2\\TALMERK.DAT", 'e'},
      {".\\game_2\\talmerk.dat", 'x'},
      {".\\GAME_2\\Talmerk.Dat", 'e'},  // "TALMERK.DAT" sorts before "talmerk.dat"
      {".\\GAME_3\\TALMERK.DAT", 0},
      {".\\GAME_2", 0},  // a directory is not opened
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileHandle handle = OpenRead(std::span(c.name, std::strlen(c.name) + 1));
    if (c.content == 0) {
      EXPECT_EQ(handle, kNoFile);
      continue;
    }
    std::uint8_t byte = 0;
    EXPECT_EQ(RdBin(handle, std::span(&byte, 1), 1), 1);
    EXPECT_EQ(byte, c.content);
    Close(handle);
  }
  EXPECT_TRUE(FileExists(".\\game_2"));
  EXPECT_TRUE(FileExists(".\\GAME_1\\talMERK.dat"));
  EXPECT_FALSE(FileExists(".\\GAME_1\\TALMERK.TXT"));
  EXPECT_FALSE(FileExists(".\\GAME_9\\TALMERK.DAT"));
}

}  // namespace name_cases
