#pragma once
// Which folder is a game folder, and how the window names it.
#include <filesystem>
#include <string>

// The game folder that a path dropped on the window means: a slot folder or
// a slot's TALMERK.DAT stands for the game folder above it, any other folder
// for itself. False for any other file.
bool GameFolderOfDrop(const std::filesystem::path& dropped, std::filesystem::path& folder);

// True when folder holds GAME_1 to GAME_10, in any letter case.
bool HasSaveFolders(const std::filesystem::path& folder);

// The path as the user knows it: the home folder shown as ~.
std::string HomeShortened(const std::filesystem::path& path, const char* home);

// "TALMERK - " and the folder, the home folder shown as ~, and a hint when
// there is nothing to show there.
std::string FolderTitle(const std::filesystem::path& folder, const char* home);
