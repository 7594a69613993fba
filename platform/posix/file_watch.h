#pragma once
// Watching slot files with inotify. The watches follow their slot folders in
// whatever letter case those have, also when they are made, renamed or
// removed later.
#include <cstdint>
#include <span>

// Watches the file of this DOS name (a file in a folder of the game folder)
// under tag 0 to 15; false when it cannot be watched.
bool WatchSlotFile(std::span<const char> name, unsigned tag);
// Readable while changes wait to be taken; -1 while nothing is watched.
int FileChangesDescriptor();
// The tags of the files that changed since the last call.
std::uint16_t TakeFileChanges();
// Drops every watch.
void DropFileWatches();
