// The folders of the Linux desktop: how the title names a folder, where
// screenshots go.
#include <filesystem>

#include "platform/game_folder.h"
#include "platform/sdl/desktop_folders.h"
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
    WriteFile("other/GAME_2", {});  // a file, no slot folder
  }
};

// What the title says of a folder: its path, the home folder shown as ~, and
// whether the folder holds slot folders.
TEST_F(DesktopFolders, TheTitleNamesTheFolderAndSaysWhenItHoldsNoSaveFolders) {
  struct Case {
    std::string folder, home, shown;
    bool holdsSlotFolders;
  } cases[] = {
      {Path("game"), "/nowhere", Path("game"), true},
      {Path("game"), dir, "~/game", true},
      {Path("game"), dir + "/", "~/game", true},
      {dir, dir, "~", true},  // GAME_3 of the fixture
      {Path("game") + "/", dir, "~/game", true},
      {Path("game/game_3"), Path("game/game"), Path("game/game_3"), false},
      {Path("other"), dir, "~/other", false},
      {Path("other"), "", Path("other"), false},
      {Path("game/GAME_11"), "/", Path("game/GAME_11"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder + " at home " + c.home);
    EXPECT_EQ(HomeShortened(c.folder, c.home.c_str()), c.shown);
    EXPECT_EQ(HoldsSlotFolders(c.folder.c_str()), c.holdsSlotFolders);
  }
  EXPECT_EQ(HomeShortened(Path("other"), nullptr), Path("other"));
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
