// PrintScreen: the picture as a PNG file in the user's pictures folder.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/backend.h"
#include "platform/window/indexed_png.h"
#include "platform/posix/picture_file.h"
#include "platform/window/screenshot_name.h"
#include "platform/sdl/desktop_folders.h"
#include "platform/sdl/sdl_backend.h"

// Encodes the picture once, before a name is tried, so a retry under another name writes the same
// bytes. Success and failure both end as a notice in the title.
void SaveScreenshot() {
  const char* home = std::getenv("HOME");
  // An unset, empty or relative HOME stops here; a relative one would depend on the current
  // folder.
  if (!home || home[0] != '/') {
    ShowTitleNotice({"screenshot not saved: HOME names no folder"});
    return;
  }
  const std::filesystem::path folder = PicturesFolder(home, std::getenv("XDG_CONFIG_HOME"));
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::vector<std::uint8_t> png = EncodeIndexedPng(ScreenPixels(), kScreenWidth, kScreenHeight);
  int error = 0;
  char name[kScreenshotNameRoom];
  const Saved saved = SaveUnderFreeName(
      local,
      [&](const char* tried) {
        if (WriteNewPictureFile((folder / tried).c_str(), png)) return Saved::kYes;
        // Kept at once, as later calls may overwrite errno before the notice reads it.
        error = errno;
        // Only EEXIST blames the name; a full disk, say, counts as kFailed.
        return error == EEXIST ? Saved::kNameTaken : Saved::kFailed;
      },
      name);
  // Read after a failure too, so name must hold a terminated string on either outcome.
  const std::string shown = HomeShortened(folder / name, home);
  if (saved == Saved::kYes)
    ShowTitleNotice({"screenshot saved as ", shown, UnfinishedNote()});
  else
    ShowTitleNotice({"screenshot not saved: ", shown, ": ", std::strerror(error)});
}
