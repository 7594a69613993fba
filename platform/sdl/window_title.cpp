// The window title: where the viewer looks, or for a while a notice.
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/sdl/game_folder.h"
#include "platform/sdl/sdl_backend.h"

namespace {
bool noticeShown;
}  // namespace

void ShowFolderTitle() {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  SetWindowTitle(FolderTitle(error ? "?" : here, std::getenv("HOME")).c_str());
  noticeShown = false;
}

void ShowTitleNotice(const std::string& notice) {
  SetWindowTitle(("TALMERK - " + notice).c_str());
  noticeShown = true;
}

void RefreshFolderTitle() {
  if (!noticeShown) ShowFolderTitle();
}

void EndTitleNotice() {
  if (noticeShown) ShowFolderTitle();
}
