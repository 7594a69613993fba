/*
 * Builds each title from pieces in one fixed buffer and hands it to the backend, while a single
 * flag records whether a notice or the folder title stands, so a key replaces only a notice and a
 * refresh leaves one alone.
 */
#include "platform/window_title.h"

#include <algorithm>
#include <initializer_list>

#include "platform/game_folder.h"

namespace {

constexpr char kTitleStart[] = "TALMERK - ";
bool noticeShown;

// The pieces one after another, as much of them as the title's room holds.
void SetTitle(std::initializer_list<std::string_view> pieces) {
  char title[2048];
  std::size_t length = 0;
  for (const std::string_view piece : pieces) {
    // One byte stays free for the terminator: after the 10 bytes of kTitleStart, 2037 remain. As
    // length cannot pass 2047, the subtraction does not wrap, and a full buffer takes 0 bytes of
    // later pieces.
    const std::size_t taken = std::min(piece.size(), sizeof title - 1 - length);
    std::copy_n(piece.begin(), taken, title + length);
    length += taken;
  }
  title[length] = '\0';
  SetWindowTitle(title);
}

}  // namespace

void ShowFolderTitle() {
  SetTitle({kTitleStart, ShownCurrentFolder(), HoldsSlotFolders(".") ? "" : " (no save folders here)"});
  noticeShown = false;
}

void ShowTitleNotice(std::string_view notice) {
  SetTitle({kTitleStart, notice});
  noticeShown = true;
}

void EndTitleNotice() {
  if (noticeShown) ShowFolderTitle();
}

void RefreshFolderTitle() {
  if (!noticeShown) ShowFolderTitle();
}
