// The text report TALMERK!.TXT, byte for byte, and its life cycle.
#include <unistd.h>

#include <filesystem>

#include "tests/session.h"

namespace {

using Report = ScratchGame;

TEST_F(Report, OneLinePerAcceptedUnitInFileOrder) {
  WriteSlot(1, Record(34, 12, 1, 1, 8) + Record(60, 5, 0, 0, 2) + Record(34, 12, 1, 3, 8) +
                   Record(9, 7, 2, 1, 10) + Record(0, 3, 0, 1, 2) + Record(1, 2, 3, 1, 0) +
                   Record(4, 5, 6, 1, 2) + Record(7, 8, 0, 2, 2) + Record(7, 8, 0, 2, 0) +
                   Record(1, 1, 0, 0, 0) + Record(2, 2, 0, 0, 1) + Record(255, 255, 255, 255, 255));
  Run("d");
  EXPECT_EQ(ReadFile("TALMERK!.TXT"),
            " 12 34  1 FOE(  8) ->   9 - sleeping alien\r\n"
            "  5 60  0 MAN(  2) ->  14 - dead soldier\r\n"
            " 12 34  1(  8) ->  15 - ?\r\n"
            "  7  9  2 FOE( 10) ->  12\r\n"
            "  2  1  3 FOE(  0) ->   1 - dead alien\r\n"
            "  5  4  6 FOE(  2) ->   4 - live alien\r\n"
            "  8  7  0 CIV(  2) ->   8 - live civilian\r\n"
            "  8  7  0 CIV(  0) ->   7 - dead civilian\r\n"
            "  1  1  0 MAN(  0) ->   2 - live soldier\r\n"
            "  2  2  0 MAN(  1) ->  15 - ?\r\n"
            "255255255(255) ->  15 - ?\r\n");
}

TEST_F(Report, LifeCycle) {
  WriteSlot(1, Record(1, 1, 0, 0, 0));
  WriteSlot(3, Record(0, 1, 0, 0, 0) + Record(1, 0, 0, 0, 0));  // nothing accepted
  WriteSlot(4, Record(4, 4, 0, 1, 2));
  const std::string slot1 = "  1  1  0 MAN(  0) ->   2 - live soldier\r\n";
  const std::string slot4 = "  4  4  0 FOE(  2) ->   4 - live alien\r\n";
  struct Case {
    const char* keys;
    std::string report;
  } cases[] = {
      {"", "<missing>"},
      {"d", slot1},
      {"D", slot1},
      {"d 1 1", slot1},          // closed after the first load
      {"d d", slot1},            // the second D starts it anew
      {"2 d ESC", ""},           // left open and empty
      {"2 d 4", slot4},          // the next load that finds its file fills it
      {"2 d 0 PGDN 4", slot1},   // PgDn went to slot 1, which has a file
      {"2 d d 4", slot4},        // a second D while open
      {"3 d", ""},               // no accepted record
      {"3 d 1", ""},
      {"4 d UP LEFT 1", slot4},  // arrows load nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::filesystem::remove(Path("TALMERK!.TXT"));
    Run(c.keys);
    EXPECT_EQ(ReadFile("TALMERK!.TXT"), c.report);
  }
}

TEST_F(Report, AReportThatCannotBeWrittenChangesNothingElse) {
  WriteSlot(1, Record(10, 10, 0, 1, 2));
  WriteSlot(2, Record(20, 20, 1, 1, 2));
  Run("2 1");
  const std::vector<std::uint8_t> without = FinalScreenCopy();

  std::filesystem::create_directories(Path("TALMERK!.TXT"));
  Run("d 2 1");
  EXPECT_EQ(FinalScreenCopy(), without);
  std::filesystem::remove(Path("TALMERK!.TXT"));

  ASSERT_EQ(symlink("/dev/full", Path("TALMERK!.TXT").c_str()), 0);
  Run("d 2 d 1");
  EXPECT_EQ(FinalScreenCopy(), without);
}

// A report that no load could ever fill is not begun: in a folder without
// save folders D leaves no file. One slot folder is enough, as the game may
// save there later.
TEST_F(Report, NoneWhereNoSaveFolderIs) {
  WriteFile("GAME_11", {});
  Run("d 1 d");
  EXPECT_EQ(ReadFile("TALMERK!.TXT"), "<missing>");
  std::filesystem::create_directory(Path("game_7"));
  Run("d");
  EXPECT_EQ(ReadFile("TALMERK!.TXT"), "");
}

// A link named like the report, in any case, is never followed: what it
// points to stays as it was, a dangling one creates nothing, and the link
// stays. Links to slot folders and slot files are read as ever.
TEST_F(Report, NeverWrittenThroughALink) {
  std::filesystem::create_directories(Path("saves/slot"));
  WriteFile("saves/slot/TALMERK.DAT", Record(10, 10, 0, 1, 2));
  std::filesystem::create_directory_symlink(Path("saves/slot"), Path("GAME_1"));
  std::filesystem::create_directory(Path("GAME_2"));
  std::filesystem::create_symlink(Path("saves/slot/TALMERK.DAT"), Path("GAME_2/TALMERK.DAT"));
  Run("2 d");
  const std::string report = " 10 10  0 FOE(  2) ->   4 - live alien\r\n";
  ASSERT_EQ(ReadFile("TALMERK!.TXT"), report);
  std::filesystem::remove(Path("TALMERK!.TXT"));
  const std::vector<std::uint8_t> shown = FinalScreenCopy();

  WriteFile("saves/notes.txt", {'k', 'e', 'e', 'p'});
  for (const char* link : {"TALMERK!.TXT", "talmerk!.txt", "Talmerk!.Txt"})
    for (const char* target : {"saves/notes.txt", "saves/new.txt"}) {
      SCOPED_TRACE(std::string(link) + " -> " + target);
      std::filesystem::create_symlink(Path(target), Path(link));
      Run("2 d");
      EXPECT_EQ(FinalScreenCopy(), shown);
      EXPECT_EQ(ReadFile("saves/notes.txt"), "keep");
      EXPECT_FALSE(std::filesystem::exists(Path("saves/new.txt")));
      EXPECT_TRUE(std::filesystem::is_symlink(Path(link)));
      std::filesystem::remove(Path(link));
    }
}

}  // namespace
