#pragma once
// The user's folders on the Linux desktop: the home folder shown as ~, where
// settings are kept, and where screenshots go.
#include <filesystem>
#include <string>

// The path as the user knows it: the home folder shown as ~.
std::string HomeShortened(const std::filesystem::path& path, const char* home);

// The user's settings folder: configHome (XDG_CONFIG_HOME) where it is an
// absolute path, else home/.config; empty when home is not one either.
std::filesystem::path ConfigFolder(const char* home, const char* configHome);

// XDG_PICTURES_DIR from the user-dirs file (in configHome, or else in
// home/.config), else home itself.
std::filesystem::path PicturesFolder(const char* home, const char* configHome);
