#include "platform/window/window_title.h"

#include <cstring>

#include "platform/backend.h"
#include "platform/window/fixed_text.h"
#include "platform/window/game_folder.h"
#include "platform/shared/save_notice.h"
#include "platform/screen.h"
#include "platform/shared/utf8.h"

namespace {

constexpr char kTitleStart[] = "TALMERK - ";
bool noticeShown;
bool reportNoticeShown;  // the notice is that of a report begun
bool unfinishedShown;

// Room for the longest path a window shows and a notice around it.
FixedText<char, 4 * kFolderCapacity> title;

// The piece after what the title has, as much of it as the room holds.
// Window systems take only UTF-8 for a title; a folder's name need not be
// that. Its stray bytes are shown as U+FFFD, as file managers do.
void AddToTitle(std::string_view piece) {
  while (!piece.empty()) {
    char32_t character;
    const std::size_t length = DecodeUtf8(piece, character);
    const std::string_view shown = length ? std::string_view(piece.data(), length) : "\xEF\xBF\xBD";
    if (title.length + shown.size() >= sizeof title.text) return;
    title << shown;
    piece.remove_prefix(length ? length : 1);
  }
}

}  // namespace

void ShowFolderTitle() {
  title.Clear();
  AddToTitle(kTitleStart);
  AddToTitle(ShownCurrentFolder());
  if (!HoldsSlotFolders(".")) AddToTitle(" (no save folders: drop the game folder here or press Ctrl+O)");
  SetWindowTitle(title.text);
  noticeShown = reportNoticeShown = false;
}

void ShowTitleNotice(std::initializer_list<std::string_view> notice) {
  title.Clear();
  AddToTitle(kTitleStart);
  for (const std::string_view piece : notice) AddToTitle(piece);
  SetWindowTitle(title.text);
  noticeShown = true;
  reportNoticeShown = false;
}

void EndTitleNotice() {
  if (noticeShown) ShowFolderTitle();
}

void RefreshFolderTitle() {
  if (!noticeShown) ShowFolderTitle();
}

void TellReportStart(std::span<const char> name, ReportStart start) {
  const std::string_view shown = ShownCurrentFolder();
  const std::string_view where[] = {shown, shown.ends_with(kPathSeparator) ? "" : std::string_view(&kPathSeparator, 1),
                                    std::string_view(name.data(), strnlen(name.data(), name.size()))};
  switch (start) {
    case ReportStart::kBegun:
      ShowTitleNotice({"report being written to ", where[0], where[1], where[2]});
      reportNoticeShown = true;
      break;
    case ReportStart::kNotCreated:
      ShowTitleNotice({"report not written: ", where[0], where[1], where[2], ": ", WhyCreateFailed()});
      break;
    case ReportStart::kNoSaveFolders:
      ShowTitleNotice({"report not written: no save folders here"});
      break;
  }
}

void TellSaveRead(bool unfinished) {
  unfinishedShown = unfinished;
  if (!unfinished) return;
  if (reportNoticeShown) {
    AddToTitle(", from a save still being written");
    SetWindowTitle(title.text);
    reportNoticeShown = false;
  } else {
    ShowTitleNotice({"the save shown is still being written"});
  }
}

std::string_view UnfinishedNote() { return unfinishedShown ? ", of a save still being written" : ""; }

void TellSaveFollowed(std::uint16_t slot) {
  char notice[kSaveNoticeRoom];
  SaveNotice(slot, notice);
  ShowTitleNotice({notice});
}

void TellChooserTrouble(ChooserTrouble trouble) {
  constexpr std::string_view kSaid[] = {
      "no folder chooser on this system: drop the game folder on the window",
      "the folder chooser is open already",
      "the folder chooser did not start: drop the game folder on the window",
  };
  ShowTitleNotice({kSaid[static_cast<int>(trouble)]});
}
