#include "platform/window_title.h"

#include <cstring>
#include <filesystem>

#include "platform/file_backend.h"
#include "platform/game_folder.h"
#include "platform/screen.h"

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
