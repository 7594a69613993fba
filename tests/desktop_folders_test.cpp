// The folders of the desktop: what a drop on the window means, how the title
// names a folder, where screenshots go.
#include <filesystem>

#include "platform/sdl/game_folder.h"
#include "platform/sdl/pictures_folder.h"
#include "tests/session.h"

namespace {

class DesktopFolders : public ScratchGame {
 protected:
  void SetUp() override {
    ScratchGame::SetUp();
    std::filesystem::create_directories(Path("game/game_3"));
    std::filesystem::create_directories(Path("game/GAME_10"));
    std::filesystem::create_directories(Path("game/GAME_11"));
    std::filesystem::create_directories(Path("other"));
    WriteSlot(3, Record(1, 1, 0, 0, 0));
    WriteFile("game/game_3/Talmerk.dat", Record(1, 1, 0, 0, 0));
    WriteFile("game/GAME_11/TALMERK.DAT", {});
    WriteFile("game/notes.txt", {});
  }
};

TEST_F(DesktopFolders, ADropMeansTheGameFolderOfWhatWasDropped) {
  struct Case {
    const char* dropped;
    const char* folder;  // null: not a game folder
  } cases[] = {
      {"game", "game"},
      {"game/", "game"},
      {"game/game_3", "game"},
      {"game/game_3/", "game"},
      {"game/GAME_10", "game"},
      {"game/game_3/Talmerk.dat", "game"},
      {"GAME_3/TALMERK.DAT", ""},  // the test's own folder
      {"game/GAME_11", "game/GAME_11"},  // no slot: a folder of its own
      {"game/GAME_11/TALMERK.DAT", nullptr},
      {"game/notes.txt", nullptr},
      {"game/game_3/missing.dat", nullptr},
      {"missing", nullptr},
      {"other", "other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dropped);
    std::filesystem::path folder;
    const bool found = GameFolderOfDrop(Path(c.dropped), folder);
    ASSERT_EQ(found, c.folder != nullptr);
    if (!found) continue;
    std::filesystem::path expected = std::filesystem::path(Path(c.folder)).lexically_normal();
    if (!expected.has_filename()) expected = expected.parent_path();
    EXPECT_EQ(folder, expected);
  }
}

TEST_F(DesktopFolders, TheTitleNamesTheFolderAndSaysWhenItHoldsNoSaveFolders) {
  struct Case {
    std::string folder, home, title;
  } cases[] = {
      {Path("game"), "/nowhere", "TALMERK - " + Path("game")},
      {Path("game"), dir, "TALMERK - ~/game"},
      {Path("game"), dir + "/", "TALMERK - ~/game"},
      {dir, dir, "TALMERK - ~"},  // GAME_3 of the fixture
      {Path("game") + "/", dir, "TALMERK - ~/game"},
      {Path("game/game_3"), Path("game/game"), "TALMERK - " + Path("game/game_3") + " (no save folders here)"},
      {Path("other"), dir, "TALMERK - ~/other (no save folders here)"},
      {Path("game/GAME_11"), "/", "TALMERK - " + Path("game/GAME_11") + " (no save folders here)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder + " at home " + c.home);
    EXPECT_EQ(FolderTitle(c.folder, c.home.c_str()), c.title);
  }
  EXPECT_EQ(FolderTitle(Path("other"), nullptr), "TALMERK - " + Path("other") + " (no save folders here)");
}

TEST_F(DesktopFolders, ScreenshotsGoToThePicturesFolderOfTheUserDirsFile) {
  struct Case {
    const char* userDirs;  // null: no file
    std::string folder;
  } cases[] = {
      {nullptr, dir},
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", dir},
      {"# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n", dir + "/Bilder"},
      {"XDG_PICTURES_DIR=\"/srv/shots\"\n", "/srv/shots"},
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", dir + "/"},
      {"XDG_PICTURES_DIR=\"relative\"\n", dir},
      {"  XDG_PICTURES_DIR=\"/indented\"\n", dir},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.userDirs ? c.userDirs : "no user-dirs file");
    std::filesystem::remove_all(Path(".config"));
    if (c.userDirs) {
      std::filesystem::create_directories(Path(".config"));
      const std::string text = c.userDirs;
      WriteFile(".config/user-dirs.dirs", std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    EXPECT_EQ(PicturesFolder(dir.c_str(), nullptr), c.folder);
    EXPECT_EQ(PicturesFolder(dir.c_str(), ""), c.folder);  // an empty XDG_CONFIG_HOME is unset
  }
  // XDG_CONFIG_HOME, where set, holds the file.
  std::filesystem::create_directories(Path("conf"));
  WriteFile("conf/user-dirs.dirs", {'X', 'D', 'G', '_', 'P', 'I', 'C', 'T', 'U', 'R', 'E', 'S', '_', 'D', 'I', 'R',
                                    '=', '"', '/', 'p', '"', '\n'});
  EXPECT_EQ(PicturesFolder(dir.c_str(), Path("conf").c_str()), "/p");
}

TEST(ScreenshotFileName, IsTheLocalTimeOfTheShot) {
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(ScreenshotFileName(0), "talmerk-19700101-000000.png");
  EXPECT_EQ(ScreenshotFileName(1798067105), "talmerk-20261223-230505.png");
  setenv("TZ", "CET-1", 1);
  tzset();
  EXPECT_EQ(ScreenshotFileName(1798067105), "talmerk-20261224-000505.png");
  setenv("TZ", "UTC", 1);
  tzset();
}

}  // namespace
