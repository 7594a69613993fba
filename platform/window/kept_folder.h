#pragma once
// The game folder the window programs keep from one run to the next: the
// last folder the viewer started in that held save folders. It is kept in
// the file game-folder of SettingsFolder(): the folder's absolute path in
// UTF-8 and a line end.
#include <string_view>

#include "platform/window/game_folder.h"

// Given by each window backend: the user's folder for this program's
// settings, in UTF-8; false when there is none.
bool SettingsFolder(char (&folder)[kFolderCapacity]);

// At each start of the viewer: keeps the current directory when it holds
// save folders.
void KeepCurrentFolder();
// The folder that the text of the file game-folder keeps: false, folder
// unspecified, for a text larger than any path, or not one absolute path and
// a line end.
bool ParseKeptFolder(std::string_view text, char (&folder)[kFolderCapacity]);

// For a start without a game folder named: when the current directory holds
// no save folders and the kept folder still does, that becomes the current
// directory.
void ReturnToKeptFolder();
