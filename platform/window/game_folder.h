#pragma once
// Which folders are slot folders, and which game folder a path means. Paths
// are UTF-8 but where the system's own wide characters are taken (a drop on
// Windows); Windows paths may also begin with a drive or a share.
#include <cstddef>
#include <string_view>

#include "platform/backend.h"

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif


// The game folder that a path means, by its names alone: a slot folder or a
// slot's TALMERK.DAT stands for the game folder above it ("." when the path
// names nothing above it), any other folder for itself. It is written into
// folder with the system's separators, "." and ".." resolved as far as the
// names tell, and a NUL. False for any other file, and for a path too long
// for folder. isFolder tells whether the path names a folder.
bool GameFolderOf(std::string_view path, bool isFolder, char (&folder)[kFolderCapacity]);
bool GameFolderOf(std::wstring_view path, bool isFolder, wchar_t (&folder)[kFolderCapacity]);

// The game folder that a path the user names (the argument, a drop) means,
// by what is there: as GameFolderOf. False when it names nothing (why then
// says why, in the system's words) or a file that is no slot's TALMERK.DAT
// (why null).
bool GameFolderNamedBy(const char* named, char (&folder)[kFolderCapacity], const char*& why);

// True when folder holds one of GAME_1 to GAME_10 as a folder.
bool HoldsSlotFolders(const char* folder);

// Whether path starts from the top of a file system: "/" on Linux; on
// Windows a drive and a separator, or a share.
bool IsAbsolutePath(std::string_view path);
