#pragma once
// Where screenshots go, and their names.
#include <ctime>
#include <filesystem>
#include <string>

// XDG_PICTURES_DIR from the user-dirs file (in configHome, or else in
// home/.config), else home itself.
std::filesystem::path PicturesFolder(const char* home, const char* configHome);

// talmerk-YYYYMMDD-HHMMSS.png, in local time.
std::string ScreenshotFileName(std::time_t when);
