#pragma once
// Folders and small whole files by their UTF-8 paths, as each system's files
// give them: for the game folder that the command line or a drop names, and
// the one kept between runs. A call that can fail gives null when it did
// not, else the system's words for why (valid until the next such call).
#include <span>

#include "platform/game_folder.h"

// Whether path names anything, and if so whether a folder (a link counts as
// what it leads to).
const char* LookAt(const char* path, bool& isFolder);
// Makes folder the current directory.
const char* EnterFolder(const char* folder);
// The current directory's absolute path; false when the system cannot tell
// it or it does not fit.
bool CurrentFolder(char (&folder)[kFolderCapacity]);

// Calls visit with the name of every entry of folder; stops early when visit
// returns false. False if the folder cannot be read.
using EntryVisitor = bool (*)(const char* name, void* context);
bool ScanDirectory(const char* folder, EntryVisitor visit, void* context);

// The bytes of the regular file at path, as many as fit bytes: how many came;
// -1 when there is no such file, or it cannot be read. Anything but a regular
// file (a FIFO, a device, a folder) is passed over unopened, so that nothing
// blocks or reads without end.
long ReadRegularFile(const char* path, std::span<char> bytes);
// The file at path replaced by bytes, always whole: written beside it and
// renamed over it, in its folder, which is made as needed. False, and the
// file as it was, when that failed.
bool ReplaceWholeFile(const char* path, std::span<const char> bytes);
