// A folder or a slot file dropped on the window: the viewer starts again in
// its game folder.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/backend.h"
#include "platform/window/game_folder.h"
#include "platform/backend.h"
#include "platform/sdl/sdl_backend.h"

namespace {

// The game folder of the last drop, until the viewer takes its restart.
char droppedFolder[kFolderCapacity];

}  // namespace

void OnDrop(const char* dropped) {
  char folder[kFolderCapacity];
  const char* why = nullptr;
  if (!GameFolderNamedBy(dropped, folder, why)) {
    ShowTitleNotice({std::filesystem::path(dropped).filename().string(), " is no game folder"});
    return;
  }
  // What keeps it from being entered is told while the folder before is
  // still shown.
  if (access(folder, X_OK) != 0) {
    ShowTitleNotice({"cannot open ", folder, ": ", std::strerror(errno)});
    return;
  }
  // Entered only when the viewer starts again: a drop may come while a load
  // waits for a save, and the rest of that load reads the folder it began in.
  std::memcpy(droppedFolder, folder, sizeof folder);
  PushRestart();
}

const char* EnterDroppedFolder() {
  static std::string failed;
  if (!droppedFolder[0]) return nullptr;
  const char* why = EnterFolder(droppedFolder);
  if (why) failed = std::string(droppedFolder) + ": " + why;
  droppedFolder[0] = '\0';
  return why ? failed.c_str() : nullptr;
}
