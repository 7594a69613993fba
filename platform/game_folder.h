#pragma once
// Which folders are slot folders, and which game folder a path means.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

// GAME_1 to GAME_10 as the viewer finds them: letters in any case, the
// number as written.
bool IsSlotFolderName(const std::filesystem::path& name);

// The game folder that a path means, by its names alone: a slot folder or a
// slot's TALMERK.DAT stands for the game folder above it ("." when the path
// names nothing above it), any other folder for itself. False for any other
// file. isFolder tells whether the path names a folder.
bool GameFolderOf(const std::filesystem::path& path, bool isFolder, std::filesystem::path& folder);

// The game folder that a path the user names (the argument, a drop) means,
// by what is there: as GameFolderOf. False when it names nothing (error
// then says why) or a file that is no slot's TALMERK.DAT.
bool GameFolderNamedBy(const std::filesystem::path& named, std::filesystem::path& folder, std::error_code& error);

// True when folder holds one of GAME_1 to GAME_10 as a folder.
bool HoldsSlotFolders(const std::filesystem::path& folder);

// Paths as UTF-8 text, and back, on every system.
std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8Of(const std::filesystem::path& path);
