// A folder or a slot file dropped on the window: the viewer starts again in
// its game folder.
#include <filesystem>
#include <system_error>

#include "platform/backend.h"
#include "platform/game_folder.h"
#include "platform/sdl/sdl_backend.h"

void OnDrop(const char* dropped) {
  std::error_code error;
  const bool isFolder = std::filesystem::is_directory(dropped, error);
  char folder[kFolderCapacity];
  if (!GameFolderOf(std::string_view(dropped), isFolder, folder)) {
    ShowTitleNotice(std::filesystem::path(dropped).filename().string() + " is no game folder");
    return;
  }
  std::filesystem::current_path(folder, error);
  if (error) {
    ShowTitleNotice("cannot open " + std::string(folder) + ": " + error.message());
    return;
  }
  PushRestart();
}
