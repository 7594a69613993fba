// The game folder kept from one run to the next: which folder is kept and
// opened again, and settings files that are damaged, huge or no files at
// all, which are ignored without blocking.
#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/window/game_folder.h"
#include "platform/window/kept_folder.h"
#include "tests/session.h"

namespace {

std::string settings;

// Paths as UTF-8 text, and back, on every system.
std::filesystem::path PathFromUtf8(const std::string& text) {
  return std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size());
}
std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

#ifdef _WIN32
using Process = intptr_t;

// The program beside this test, started on arguments; -1 if it was not.
Process StartBeside(const char* program, const std::vector<std::string>& arguments) {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (length == 0 || length == MAX_PATH) return -1;
  const std::string path = (std::filesystem::path(self).parent_path() / program).string() + ".exe";
  // The C library joins the arguments with blanks as they stand.
  std::vector<std::string> quoted;
  for (const std::string& argument : arguments) quoted.push_back('"' + argument + '"');
  std::vector<const char*> argv{path.c_str()};
  for (const std::string& argument : quoted) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  return _spawnv(_P_NOWAIT, path.c_str(), argv.data());
}

// Its exit status once it has ended.
int ExitStatus(Process process) {
  int status = -1;
  return _cwait(&status, process, 0) == -1 ? -1 : status;
}
#else
using Process = pid_t;

Process StartBeside(const char* program, const std::vector<std::string>& arguments) {
  const std::string path = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / program).string();
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t process;
  return posix_spawn(&process, path.c_str(), nullptr, nullptr, argv.data(), environ) == 0 ? process : -1;
}

int ExitStatus(Process process) {
  int status;
  if (waitpid(process, &status, 0) != process) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

}  // namespace

bool SettingsFolder(char (&folder)[kFolderCapacity]) {
  settings.copy(folder, sizeof folder - 1);
  folder[std::min(settings.size(), sizeof folder - 1)] = '\0';
  return !settings.empty();
}

namespace {

class KeptFolder : public ScratchGame {
 protected:
  void SetUp() override {
    ScratchGame::SetUp();
    back = std::filesystem::current_path();
    settings = Path("settings/talmerk");
    std::filesystem::create_directories(PathFromUtf8(Path("game/GAME_3")));
    std::filesystem::create_directories(PathFromUtf8(Path("empty")));
  }

  void TearDown() override {
    std::filesystem::current_path(back);
    settings.clear();
    ScratchGame::TearDown();
  }

  // A start without an argument in folder, as the window program makes it:
  // the folder it opens.
  std::string StartIn(const std::string& folder) {
    std::filesystem::current_path(PathFromUtf8(Path(folder)));
    ReturnToKeptFolder();
    KeepCurrentFolder();
    return Utf8Of(std::filesystem::current_path());
  }

  // A folder of the test as the system writes it.
  std::string Shown(const std::string& folder) {
    return Utf8Of(std::filesystem::absolute(PathFromUtf8(Path(folder))).make_preferred());
  }

  std::filesystem::path back;
};

TEST_F(KeptFolder, AStartInAFolderWithoutSaveFoldersOpensTheLastGameFolder) {
  EXPECT_EQ(StartIn("empty"), Shown("empty"));  // nothing kept yet
  EXPECT_EQ(StartIn("game"), Shown("game"));
  EXPECT_EQ(ReadFile("settings/talmerk/game-folder"), Shown("game") + "\n");
  EXPECT_EQ(StartIn("empty"), Shown("game"));
  EXPECT_EQ(StartIn("game/GAME_3"), Shown("game"));

  // The last game folder counts, in any characters.
  std::filesystem::create_directories(PathFromUtf8(Path("Spiele \xC3\xA4/game_10")));
  EXPECT_EQ(StartIn("Spiele \xC3\xA4"), Shown("Spiele \xC3\xA4"));
  EXPECT_EQ(StartIn("empty"), Shown("Spiele \xC3\xA4"));
  // One that holds no save folders any more is not opened.
  std::filesystem::remove(PathFromUtf8(Path("Spiele \xC3\xA4/game_10")));
  EXPECT_EQ(StartIn("empty"), Shown("empty"));
}

TEST_F(KeptFolder, DamagedHugeOrSpecialSettingsAreIgnoredWithoutBlocking) {
  const std::string file = Path("settings/talmerk/game-folder");
  const std::string game = Shown("game");
  const auto text = [this](const std::string& bytes) {
    return [this, bytes] { WriteFile("settings/talmerk/game-folder", std::vector<std::uint8_t>(bytes.begin(), bytes.end())); };
  };
  struct Case {
    const char* what;
    std::function<void()> make;
    bool keptAfterwards;  // a later start replaces it
  } cases[] = {
      {"empty", text(""), true},
      {"no line end", text(game), true},
      {"two lines", text(game + "\n" + game + "\n"), true},
      {"a NUL in the path", text(game + std::string(1, '\0') + "\n"), true},
      {"a relative path", text("game\n"), true},
      {"larger than any path", text(std::string(70000, '/') + game + "\n"), true},
      {"a folder", [&] { std::filesystem::create_directory(PathFromUtf8(file)); }, false},
#ifndef _WIN32
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); }, true},
      {"a link to /dev/zero", [&] { ASSERT_EQ(symlink("/dev/zero", file.c_str()), 0); }, true},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(PathFromUtf8(file));
    c.make();
    EXPECT_EQ(StartIn("empty"), Shown("empty"));
    EXPECT_EQ(StartIn("game"), game);
    EXPECT_EQ(StartIn("empty"), c.keptAfterwards ? game : Shown("empty"));
  }
}

// Two starts at once, each keeping game folders of its own round after
// round, and opening the kept one in a folder without save folders: neither
// ever finds the file half written by the other, and nothing is left beside
// it.
TEST_F(KeptFolder, TwoStartsAtOnceLeaveTheFileWhole) {
  // Of lengths apart, so that bytes of two are never one of them.
  const std::string names[] = {"a", "game folder b", "a game folder of a longer name c", "d"};
  std::vector<std::string> folders;
  for (const std::string& name : names) {
    std::filesystem::create_directories(PathFromUtf8(Path(name + "/GAME_1")));
    folders.push_back(Shown(name));
  }
  StartIn(names[0]);
  const std::string rounds = "2000";
  const Process first = StartBeside("keep_folder_rounds", {settings, Shown("empty"), rounds, folders[0], folders[1],
                                                           folders[2], folders[3]});
  const Process second = StartBeside("keep_folder_rounds", {settings, Shown("empty"), rounds, folders[2], folders[3],
                                                            folders[0], folders[1]});
  ASSERT_NE(first, -1);
  ASSERT_NE(second, -1);
  EXPECT_EQ(ExitStatus(first), 0);
  EXPECT_EQ(ExitStatus(second), 0);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(PathFromUtf8(settings)))
    left.push_back(Utf8Of(entry.path().filename()));
  EXPECT_EQ(left, std::vector<std::string>{"game-folder"});
}

}  // namespace
