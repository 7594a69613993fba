#include "platform/window_title.h"

#include "platform/game_folder.h"

namespace {

constexpr char kTitleStart[] = "TALMERK - ";
bool noticeShown;

}  // namespace

void ShowFolderTitle() {
  const char* hint = HoldsSlotFolders(".") ? "" : " (no save folders here)";
  SetWindowTitle(kTitleStart + ShownCurrentFolder() + hint);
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
