// PrintScreen: the picture as a PNG file in the user's pictures folder.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/backend.h"
#include "platform/indexed_png.h"
#include "platform/posix/picture_file.h"
#include "platform/sdl/desktop_folders.h"
#include "platform/sdl/sdl_backend.h"

void SaveScreenshot() {
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    ShowTitleNotice("screenshot not saved: HOME names no folder");
    return;
  }
  const std::filesystem::path path =
      PicturesFolder(home, std::getenv("XDG_CONFIG_HOME")) / ScreenshotFileName(std::time(nullptr));
  const std::string shown = HomeShortened(path, home);
  if (WritePictureFile(path.c_str(), EncodeIndexedPng(ScreenPixels(), kScreenWidth, kScreenHeight)))
    ShowTitleNotice("screenshot saved as " + shown);
  else
    ShowTitleNotice("screenshot not saved: " + shown + ": " + std::strerror(errno));
}
