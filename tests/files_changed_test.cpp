// A slot file changing while the viewer runs: the event the window gives
// when the game saves.
#include <filesystem>

#include <functional>

#include "tests/session.h"

namespace {

class FilesChanged : public ScratchGame {
 public:
  // Runs the keys before, makes the change, then runs the keys after.
  void RunChanging(const std::string& before, const std::function<void()>& change, const std::string& after) {
    Start();
    Hand(before);
    change();
    Hand(after);
    End();
  }
};

const std::vector<std::uint8_t> kUnits = Record(1, 1, 0, 1, 2) + Record(9, 9, 0, 0, 2);
const std::string kReport = "  1  1  0 FOE(  2) ->   4 - live alien\r\n  9  9  0 MAN(  2) ->  14 - dead soldier\r\n";

// The game saves into a slot folder that is there: D begins no report where
// none is.
TEST_F(FilesChanged, TheSelectedSlotLoadsAgainIntoAnOpenReport) {
  std::filesystem::create_directory(Path("GAME_1"));
  RunChanging("RIGHT DOWN d", [this] { WriteSlot(1, kUnits); }, "CHANGED");
  EXPECT_EQ(ReadFile("TALMERK!.TXT"), kReport);
  EXPECT_EQ(Text(14, 60, 2), "64") << "no key was pressed";
  EXPECT_EQ(Text(11, 25, 13), "1   1   0    ") << "the cursor stays";
  EXPECT_EQ(Text(6, 50, 7), "1/2    ");
  const std::vector<std::uint8_t> changed = FinalScreenCopy();

  // As its slot key would have loaded it.
  std::filesystem::remove(Path("TALMERK!.TXT"));
  Run("RIGHT DOWN d 1");
  EXPECT_TRUE(SameButKeyCode(changed, FinalScreenCopy()));
}

TEST_F(FilesChanged, OnlyTheSelectedSlotsBitLoads) {
  struct Case {
    const char* before;
    const char* change;
    const char* report;  // nullptr: the same as without the change
    bool loaded;
  } cases[] = {
      {"RIGHT DOWN d", "CHANGED:2", "", false},
      {"RIGHT DOWN d", "CHANGED:1", nullptr, true},
      {"RIGHT DOWN d", "CHANGED", nullptr, true},
      {"3 d", "CHANGED:1", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " " + c.change);
    std::filesystem::remove_all(Path("GAME_1"));
    std::filesystem::remove_all(Path("GAME_2"));
    std::filesystem::create_directory(Path("GAME_1"));
    std::filesystem::remove(Path("TALMERK!.TXT"));
    RunChanging(c.before, [this] {
      WriteSlot(1, kUnits);
      WriteSlot(2, Record(5, 5, 0, 1, 2));
      SetModified(Path("GAME_2/TALMERK.DAT"), 2001, 2, 3, 4, 5, 6);
    }, c.change);
    EXPECT_EQ(ReadFile("TALMERK!.TXT"), c.report ? c.report : kReport);
    EXPECT_EQ(PanelPixelsNotBlack() != 0, c.loaded);
    // The list shows every slot's date anew, whatever was loaded.
    EXPECT_EQ(Text(4, 58, 22), "  2  3-FEB-2001 4:5   ");
  }
}

TEST_F(FilesChanged, ARemovedSlotFileEmptiesPanelsAndInspector) {
  WriteSlot(1, kUnits);
  RunChanging("RIGHT DOWN", [this] { std::filesystem::remove(Path("GAME_1/TALMERK.DAT")); }, "CHANGED:1");
  EXPECT_EQ(PanelPixelsNotBlack(), 0);
  EXPECT_EQ(Text(6, 50, 7), "       ");
  EXPECT_EQ(Text(11, 25, 13), "1   1   0    ");
  EXPECT_EQ(Text(3, 58, 22), "->1                   ");
}

}  // namespace
