// The folders of the Linux desktop: how the title names a folder, where
// screenshots go.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/window/game_folder.h"
#include "platform/sdl/desktop_folders.h"
#include "tests/session.h"
#include "tests/x_session.h"

namespace {

using namespace std::chrono_literals;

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

// Only a regular file of at most 64 KB is read, through a link too: a FIFO
// would stop the program, a device or a huge file flood it. The pictures
// then go to the home folder.
TEST_F(DesktopFolders, OnlyASmallRegularUserDirsFileIsRead) {
  std::filesystem::create_directories(Path(".config"));
  const std::string file = Path(".config/user-dirs.dirs");
  const std::string entry = "XDG_PICTURES_DIR=\"/srv/shots\"\n";
  const auto padded = [&](std::size_t size) {
    const std::string text = std::string(size - entry.size() - 1, '#') + "\n" + entry;
    return std::vector<std::uint8_t>(text.begin(), text.end());
  };
  WriteFile("small", padded(100));
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string folder;
  } cases[] = {
      {"a FIFO", [&] { mkfifo(file.c_str(), 0644); }, dir},
      {"a link to a device without end", [&] { symlink("/dev/urandom", file.c_str()); }, dir},
      {"a folder", [&] { mkdir(file.c_str(), 0755); }, dir},
      {"64 KB", [&] { WriteFile(".config/user-dirs.dirs", padded(64 * 1024)); }, "/srv/shots"},
      {"a byte more", [&] { WriteFile(".config/user-dirs.dirs", padded(64 * 1024 + 1)); }, dir},
      {"a link to a small file", [&] { symlink(Path("small").c_str(), file.c_str()); }, "/srv/shots"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(file);
    c.make();
    // In a process of its own, which is ended if it does not finish.
    const pid_t reader = fork();
    if (reader == 0) _exit(PicturesFolder(dir.c_str(), nullptr) == c.folder ? 0 : 1);
    EXPECT_EQ(Wait(reader, 20s), 0) << "-1: still reading, 1: another folder";
  }
}

}  // namespace
