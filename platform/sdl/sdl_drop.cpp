// A folder or a slot file dropped on the window: the viewer starts again in
// its game folder.
#include <filesystem>

#include "platform/backend.h"
#include "platform/window/game_folder.h"
#include "platform/backend.h"
#include "platform/sdl/sdl_backend.h"

void OnDrop(const char* dropped) {
  static char folder[kFolderCapacity];
  const char* why = nullptr;
  if (!GameFolderNamedBy(dropped, folder, why)) {
    ShowTitleNotice({std::filesystem::path(dropped).filename().string(), " is no game folder"});
    return;
  }
  why = EnterFolder(folder);
  if (why) {
    ShowTitleNotice({"cannot open ", folder, ": ", why});
    return;
  }
  PushRestart();
}
