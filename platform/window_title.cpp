#include "platform/window_title.h"

#include <cstring>
#include <filesystem>

#include "platform/file_backend.h"
#include "platform/game_folder.h"
#include "platform/screen.h"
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

void TellReportStart(std::span<const char> name, ReportStart start) {
  std::string where = ShownCurrentFolder();
  if (where.empty() || where.back() != std::filesystem::path::preferred_separator)
    where += static_cast<char>(std::filesystem::path::preferred_separator);
  where.append(name.data(), strnlen(name.data(), name.size()));
  switch (start) {
    case ReportStart::kBegun:
      ShowTitleNotice("report being written to " + where);
      break;
    case ReportStart::kNotCreated:
      ShowTitleNotice("report not written: " + where + ": " + WhyCreateFailed());
      break;
    case ReportStart::kNoSaveFolders:
      ShowTitleNotice("report not written: no save folders here");
      break;
  }
}
