#pragma once
// Which folders are slot folders, and which game folder a path means. Paths
// and names are in the system's own characters: char on Linux, wchar_t on
// Windows, whose paths may also begin with a drive or a share.
#include <cstddef>
#include <string_view>

// GAME_1 to GAME_10 as the viewer finds them: letters in any case, the
// number as written.
bool IsSlotFolderName(std::string_view name);
bool IsSlotFolderName(std::wstring_view name);

// The room for a game folder's path, its NUL included.
inline constexpr std::size_t kFolderCapacity = 1024;

// The game folder that a path means, by its names alone: a slot folder or a
// slot's TALMERK.DAT stands for the game folder above it ("." when the path
// names nothing above it), any other folder for itself. It is written into
// folder with the system's separators, "." and ".." resolved as far as the
// names tell, and a NUL. False for any other file, and for a path too long
// for folder. isFolder tells whether the path names a folder.
bool GameFolderOf(std::string_view path, bool isFolder, char (&folder)[kFolderCapacity]);
bool GameFolderOf(std::wstring_view path, bool isFolder, wchar_t (&folder)[kFolderCapacity]);

// True when folder holds one of GAME_1 to GAME_10 as a folder. Given by each
// system's files.
bool HoldsSlotFolders(const char* folder);
