#include "platform/window_title.h"

#include "platform/game_folder.h"

namespace {

constexpr char kTitleStart[] = "TALMERK - ";
bool noticeShown;

}  // namespace

std::string FolderTitle(const std::string& shownFolder, bool holdsSlotFolders) {
  return kTitleStart + shownFolder + (holdsSlotFolders ? "" : " (no save folders here)");
}

void ShowFolderTitle() {
  SetWindowTitle(FolderTitle(ShownCurrentFolder(), HoldsSlotFolders(".")));
  noticeShown = false;
}

void ShowTitleNotice(const std::string& notice) {
  SetWindowTitle(kTitleStart + notice);
  noticeShown = true;
}

void EndTitleNotice() {
  if (noticeShown) ShowFolderTitle();
}

void RefreshFolderTitle() {
  if (!noticeShown) ShowFolderTitle();
}
