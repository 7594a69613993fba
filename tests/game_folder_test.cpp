// The game folder that a path means, by its names alone: what a folder or a
// slot file dropped on the window stands for, in the paths of each system.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/game_folder.h"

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

}  // namespace
