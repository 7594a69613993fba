#pragma once
// Watching slot files with inotify. Each file is watched along its way: the
// folder of every entry its path passes (slot folders in whatever letter case
// they have, symbolic links and what they point at) and the folder that
// holds the file itself, each by what it is, so that a folder or link made,
// renamed, replaced or removed later is followed without dropping the watch
// another file needs. A game folder deleted and made again at the same path
// becomes the current directory again.
#include <cstdint>
#include <span>

#include "platform/window/debounce.h"

// Watches the file of this DOS name (a file in a folder of the game folder)
// under tag 0 to 15; false when it cannot be watched.
bool WatchSlotFile(std::span<const char> name, unsigned tag);
// Readable while changes wait to be taken; -1 while nothing is watched.
int FileChangesDescriptor();
// What changed since the last call, without waiting.
FileChanges TakeFileChanges();
// What the inotify records of bytes (as read from the watch) say, added to
// changes; rewalk when the way of a watched file may have changed. A record
// cut short counts as lost events.
void TakeRecords(std::span<const char> bytes, FileChanges& changes, bool& rewalk);
// Drops every watch.
void DropFileWatches();
