// The game folder that a path dropped on the window stands for.
#include <gtest/gtest.h>

#include "platform/win32/game_folder.h"

namespace {

// A folder named GAME_1 to GAME_10, in either case, gives its parent; any other folder, such as
// GAME_11, gives itself. A file counts only as TALMERK.DAT directly inside such a slot folder.
TEST(GameFolderOfDropped, FoldersSlotFoldersAndSlotFiles) {
  struct Case {
    const wchar_t* path;
    // Passed in by the caller; the test creates none of these paths.
    bool isFolder;
    const wchar_t* folder;
  } cases[] = {
      {L"C:\\Games\\XCOM", true, L"C:\\Games\\XCOM"},
      {L"C:\\Games\\XCOM\\GAME_3", true, L"C:\\Games\\XCOM"},
      {L"C:\\Games\\XCOM\\game_10", true, L"C:\\Games\\XCOM"},
      {L"C:\\Games\\XCOM\\GAME_11", true, L"C:\\Games\\XCOM\\GAME_11"},
      {L"C:\\Games\\XCOM\\GAME_", true, L"C:\\Games\\XCOM\\GAME_"},
      {L"C:\\GAME_1", true, L"C:\\"},
      {L"C:\\Games\\XCOM\\GAME_1\\TALMERK.DAT", false, L"C:\\Games\\XCOM"},
      {L"C:\\Games\\XCOM\\Game_7\\talmerk.dat", false, L"C:\\Games\\XCOM"},
      {L"C:\\Games\\XCOM\\SAVES\\TALMERK.DAT", false, L""},
      {L"C:\\Games\\XCOM\\GAME_1\\SAVEINFO.DAT", false, L""},
      {L"C:\\Games\\XCOM\\TALMERK!.TXT", false, L""},
      {L"\\\\server\\share\\XCOM\\GAME_2\\TALMERK.DAT", false, L"\\\\server\\share\\XCOM"},
  };
  for (const Case& c : cases) {
    // As a std::wstring the path prints as text alone; a wchar_t pointer would print its address
    // too.
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
    EXPECT_EQ(GameFolderOfDropped(c.path, c.isFolder), c.folder);
  }
}

}  // namespace
