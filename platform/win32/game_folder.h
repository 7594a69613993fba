#pragma once
// The game folder that a dropped path stands for.
#include <string>

// A folder is its own game folder, unless it is a slot folder (GAME_1 to
// GAME_10 in any letter case): then it is the folder above. A slot's
// TALMERK.DAT means the folder above its slot folder. Any other file means
// nothing: the result is empty. path has no trailing separator.
std::wstring GameFolderOfDropped(const std::wstring& path, bool isFolder);
