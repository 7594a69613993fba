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

// The newest save is what the panels show: a save into another slot selects
// that slot and loads it as its digit would, cursor kept and an open report
// filled; changes without a save reload the slot shown.
TEST_F(FilesChanged, ASaveIntoAnotherSlotIsFollowedAsItsDigitWould) {
  struct Case {
    const char* before;
    std::vector<InputEvent> change;
    const char* keys;  // what the change does, as keys after before
  } cases[] = {
      {"RIGHT DOWN d", Keys("CHANGED:2"), "2"},
      {"RIGHT DOWN d", Keys("CHANGED:1"), "1"},
      {"3 d", Keys("CHANGED:1"), "1"},
      {"3 d", Keys("CHANGED:2 CHANGED:1"), "2 1"},
      // Every file changed, none written: the slot shown, loaded again.
      {"RIGHT DOWN d", Keys("CHANGED"), "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " then " + c.keys);
    const auto fresh = [this] {
      std::filesystem::remove_all(Path("GAME_1"));
      std::filesystem::remove_all(Path("GAME_2"));
      // A save folder, so that D begins a report.
      std::filesystem::create_directory(Path("GAME_1"));
      std::filesystem::remove(Path("TALMERK!.TXT"));
    };
    const auto save = [this] {
      WriteSlot(1, kUnits);
      WriteSlot(2, Record(5, 5, 0, 1, 2));
      SetModified(Path("GAME_1/TALMERK.DAT"), 2001, 2, 3, 4, 5, 6);
      SetModified(Path("GAME_2/TALMERK.DAT"), 2001, 2, 3, 4, 5, 6);
    };
    fresh();
    Start();
    Hand(c.before);
    save();
    Hand(c.change);
    End();
    const std::vector<std::uint8_t> changed = FinalScreenCopy();
    const std::string report = ReadFile("TALMERK!.TXT");

    fresh();
    Start();
    Hand(c.before);
    save();
    Hand(c.keys);
    End();
    EXPECT_TRUE(SameButKeyCode(changed, FinalScreenCopy()));
    EXPECT_EQ(report, ReadFile("TALMERK!.TXT"));
  }
}

// Another slot's file removed or touched, not written: its date changes, the
// slot shown stays, and so does the report it waits for.
TEST_F(FilesChanged, AnotherSlotChangedWithoutASaveIsNotFollowed) {
  WriteSlot(2, Record(5, 5, 0, 1, 2));
  Start();
  Hand("3 d");
  SetModified(Path("GAME_2/TALMERK.DAT"), 2001, 2, 3, 4, 5, 6);
  Hand(std::vector<InputEvent>{{InputEvent::kFilesChanged, 0, 0, 0, 1u << 2, kNothingWritten}});
  End();
  EXPECT_EQ(Text(4, 58, 22), "  2  3-FEB-2001 4:5   ");
  EXPECT_EQ(Text(5, 58, 3), "->3");
  EXPECT_EQ(ReadFile("TALMERK!.TXT"), "");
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
