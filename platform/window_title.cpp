#include "platform/window_title.h"

#include "platform/game_folder.h"
#include "platform/utf8.h"

namespace {

constexpr char kTitleStart[] = "TALMERK - ";
bool noticeShown;

// Window systems take only UTF-8 for a title; a folder's name need not be
// that. Its stray bytes are shown as U+FFFD, as file managers do.
void SetTitle(std::string_view title) {
  std::string shown;
  while (!title.empty()) {
    char32_t character;
    const std::size_t length = DecodeUtf8(title, character);
    shown += length ? title.substr(0, length) : "\xEF\xBF\xBD";
    title.remove_prefix(length ? length : 1);
  }
  SetWindowTitle(shown);
}

}  // namespace

void ShowFolderTitle() {
  const char* hint = HoldsSlotFolders(".") ? "" : " (no save folders here)";
  SetTitle(kTitleStart + ShownCurrentFolder() + hint);
  noticeShown = false;
}

void ShowTitleNotice(const std::string& notice) {
  SetTitle(kTitleStart + notice);
  noticeShown = true;
}

void EndTitleNotice() {
  if (noticeShown) ShowFolderTitle();
}

void RefreshFolderTitle() {
  if (!noticeShown) ShowFolderTitle();
}
