// The game folder that a path means, by its names alone: what a folder or a
// slot file dropped on the window stands for, in the paths of each system.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/window/game_folder.h"

namespace {

using Char = std::filesystem::path::value_type;

TEST(GameFolderOf, FoldersSlotFoldersAndSlotFiles) {
  const bool windows = std::filesystem::path::preferred_separator == L'\\';
  struct Case {
    const wchar_t* path;
    bool isFolder;
    const wchar_t* folder;  // null: no game folder
    bool windowsOnly = false;
  } cases[] = {
      {L"/games/xcom", true, L"/games/xcom"},
      {L"/games/xcom/", true, L"/games/xcom"},
      {L"/games/xcom/game_3", true, L"/games/xcom"},
      {L"/games/xcom/game_3/", true, L"/games/xcom"},
      {L"/games/xcom/GAME_10", true, L"/games/xcom"},
      {L"/games/xcom/GAME_11", true, L"/games/xcom/GAME_11"},  // no slot: a folder of its own
      {L"/games/xcom/GAME_01", true, L"/games/xcom/GAME_01"},
      {L"/games/xcom/GAME_", true, L"/games/xcom/GAME_"},
      {L"/games/xcom/./GAME_2/../GAME_3", true, L"/games/xcom"},
      {L"/games/xcom/GAME_3/..", true, L"/games/xcom"},
      {L"/GAME_3/..", true, L"/"},
      {L"/GAME_1", true, L"/"},
      {L"/", true, L"/"},
      {L"/games/xcom/game_3/Talmerk.dat", false, L"/games/xcom"},
      {L"/games/xcom/GAME_11/TALMERK.DAT", false, nullptr},
      {L"/games/xcom/GAME_3/OTHER.DAT", false, nullptr},
      {L"/games/xcom/TALMERK.DAT", false, nullptr},
      {L"/games/xcom/TALMERK!.TXT", false, nullptr},
      // Relative paths, as a command line gives them.
      {L"xcom", true, L"xcom"},
      {L"GAME_3", true, L"."},
      {L"GAME_3/TALMERK.DAT", false, L"."},
      {L"xcom/GAME_3/TALMERK.DAT", false, L"xcom"},
      {L"TALMERK.DAT", false, nullptr},
      {L".", true, L"."},
      // Drives, shares and either separator.
      {L"C:\\Games\\XCOM\\", true, L"C:\\Games\\XCOM", true},
      {L"C:\\Games\\XCOM\\game_10", true, L"C:\\Games\\XCOM", true},
      {L"C:\\GAME_1", true, L"C:\\", true},
      {L"C:\\", true, L"C:\\", true},
      {L"C:/Games/XCOM/GAME_4/", true, L"C:\\Games\\XCOM", true},
      {L"C:\\Games\\XCOM\\Game_7\\talmerk.dat", false, L"C:\\Games\\XCOM", true},
      {L"C:\\Games\\XCOM\\SAVES\\TALMERK.DAT", false, nullptr, true},
      {L"\\\\server\\share\\XCOM\\GAME_2\\TALMERK.DAT", false, L"\\\\server\\share\\XCOM", true},
  };
  for (const Case& c : cases) {
    if (c.windowsOnly && !windows) continue;
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
    // In the system's own characters; the cases are plain ASCII.
    const std::wstring wide(c.path);
    const std::basic_string<Char> path(wide.begin(), wide.end());
    Char folder[kFolderCapacity];
    ASSERT_EQ(GameFolderOf(std::basic_string_view<Char>(path), c.isFolder, folder), c.folder != nullptr);
    if (!c.folder) continue;
    EXPECT_EQ(std::filesystem::path(folder).generic_wstring(), std::filesystem::path(c.folder).generic_wstring());
  }
}

TEST(GameFolderOf, AFolderTooLongForItsRoomIsNone) {
  const std::basic_string<Char> path(kFolderCapacity, Char('x'));
  Char folder[kFolderCapacity];
  EXPECT_FALSE(GameFolderOf(std::basic_string_view<Char>(path), true, folder));
  EXPECT_TRUE(GameFolderOf(std::basic_string_view<Char>(path).substr(0, kFolderCapacity - 1), true, folder));
}

#ifndef _WIN32
// A game folder that may be entered but not listed (execute permission, no
// read) still holds the slot folders named as the game names them, as the
// slots shown with their units prove. Looked at as a user without root's
// rights, who would read it anyway.
TEST(HoldsSlotFolders, AFolderThatCanBeEnteredButNotListed) {
  char pattern[] = "/tmp/talmerk-folder-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern, game = dir / "game";
  std::filesystem::create_directories(game / "GAME_3");
  std::filesystem::create_directories(dir / "empty");
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
  for (const auto& folder : {game, dir / "empty"})
    std::filesystem::permissions(folder, std::filesystem::perms::owner_exec | std::filesystem::perms::others_exec);
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    _exit((HoldsSlotFolders(game.c_str()) ? 0 : 1) | (HoldsSlotFolders((dir / "empty").c_str()) ? 2 : 0));
  }
  int status = -1;
  waitpid(child, &status, 0);
  std::filesystem::permissions(game, std::filesystem::perms::owner_all);
  std::filesystem::permissions(dir / "empty", std::filesystem::perms::owner_all);
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the slot folder unseen; 2: slot folders seen in an empty folder";
}
#endif

}  // namespace
