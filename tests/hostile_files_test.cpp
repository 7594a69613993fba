// Damaged, huge and special files where the viewer expects unit-position
// files: the program neither crashes nor hangs, and loses nothing it read.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/session.h"
#include "viewer/viewer_parts.h"

namespace {

using HostileFiles = ScratchGame;

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST_F(HostileFiles, EveryLengthUpToThreeRecordsAndAFew) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 4; ++i) bytes = bytes + Record(1 + i, 2 + i, i, 1, 2);
  for (std::size_t length = 0; length <= 45; ++length) {
    SCOPED_TRACE(length);
    WriteSlot(1, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length)));
    Run("d");
    EXPECT_EQ(unitTable.count, length / 14);
    EXPECT_EQ(Lines(ReadFile("TALMERK!.TXT")), static_cast<int>(length / 14));
  }
}

TEST_F(HostileFiles, AThirtyMegabyteFileIsReadToItsEnd) {
  std::filesystem::create_directories(Path("GAME_1"));
  std::ofstream out(Path("GAME_1/TALMERK.DAT"), std::ios::binary);
  std::vector<std::uint8_t> chunk;
  for (int i = 0; i < 1000; ++i) chunk = chunk + Record(1 + i % 64, 1 + i % 61, i % 5, i % 4, i % 200);
  for (int i = 0; i < 30 * 1000 * 1000 / static_cast<int>(chunk.size()); ++i)
    out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
  out << "tail";
  out.close();
  Run("RIGHT 1");
  EXPECT_EQ(unitTable.count, 1000);
  EXPECT_EQ(unitTable.entries[999].row, 1 + 999 % 64);
}

TEST_F(HostileFiles, SpecialEntriesNamedLikeASlotFile) {
  const std::vector<std::uint8_t> unit = Record(20, 20, 0, 1, 2);
  struct Case {
    const char* what;
    std::function<void(HostileFiles&)> make;
    bool exists;  // loads as a slot whose file exists but gives no unit
  } cases[] = {
      {"directory", [](HostileFiles& t) { std::filesystem::create_directories(t.Path("GAME_1/TALMERK.DAT")); }, true},
      {"fifo", [](HostileFiles& t) { mkfifo(t.Path("GAME_1/TALMERK.DAT").c_str(), 0644); }, true},
      {"dangling symlink", [](HostileFiles& t) { symlink("gone", t.Path("GAME_1/TALMERK.DAT").c_str()); }, true},
      {"symlink to /dev/zero", [](HostileFiles& t) { symlink("/dev/zero", t.Path("GAME_1/TALMERK.DAT").c_str()); },
       true},
      {"symlink to /dev/urandom",
       [](HostileFiles& t) { symlink("/dev/urandom", t.Path("GAME_1/TALMERK.DAT").c_str()); }, true},
      {"slot folder is a file", [](HostileFiles& t) { std::ofstream(t.Path("GAME_1")) << "x"; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (c.exists) std::filesystem::create_directories(Path("GAME_1"));
    c.make(*this);
    WriteSlot(2, unit);
    Run("2 1 d 2");
    // A failed open still ends the load and closes the report; a missing
    // file leaves it open for slot 2.
    EXPECT_EQ(ReadFile("TALMERK!.TXT"), c.exists ? "" : " 20 20  0 FOE(  2) ->   4 - live alien\r\n");
    EXPECT_EQ(unitTable.count, 1);
    EXPECT_EQ(Pixel(120, 90), 4);
    Run("2 1");
    EXPECT_EQ(unitTable.count, 0);
    EXPECT_EQ(PanelPixelsNotBlack(), 0);
    EXPECT_EQ(Text(3, 63, 17), std::string(17, ' '));
  }
}

TEST_F(HostileFiles, NamesInAnyCase) {
  std::filesystem::create_directories(Path("game_4"));
  std::filesystem::create_directories(Path("Game_10"));
  WriteFile("game_4/talmerk.dat", Record(4, 4, 0, 1, 2));
  WriteFile("Game_10/TalMerk.Dat", Record(10, 10, 0, 1, 2) + Record(11, 11, 0, 1, 2));
  Run("4");
  EXPECT_EQ(unitTable.count, 1);
  Run("0");
  EXPECT_EQ(unitTable.count, 2);
  EXPECT_NE(Text(12, 63, 4), "    ");  // its date is listed
}

}  // namespace
