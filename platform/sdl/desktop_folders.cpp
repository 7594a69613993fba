#include "platform/sdl/desktop_folders.h"

#include <fstream>

namespace {

// The value of a line XDG_PICTURES_DIR="...", which is either absolute or
// starts with $HOME; empty for anything else.
std::string PicturesEntry(std::istream& in, const std::string& home) {
  constexpr char kKey[] = "XDG_PICTURES_DIR=\"";
  std::string entry;
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, sizeof kKey - 1, kKey) != 0) continue;
    const std::size_t end = line.rfind('"');
    if (end < sizeof kKey - 1) continue;
    std::string value = line.substr(sizeof kKey - 1, end - (sizeof kKey - 1));
    if (value.compare(0, 5, "$HOME") == 0)
      entry = home + value.substr(5);
    else if (!value.empty() && value[0] == '/')
      entry = value;
  }
  return entry;
}

}  // namespace

std::string HomeShortened(const std::filesystem::path& path, const char* home) {
  std::string shown = path.lexically_normal().string();
  if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  std::string homeFolder = home ? std::filesystem::path(home).lexically_normal().string() : "";
  if (homeFolder.size() > 1 && homeFolder.back() == '/') homeFolder.pop_back();
  if (homeFolder.size() > 1 && shown.compare(0, homeFolder.size(), homeFolder) == 0 &&
      (shown.size() == homeFolder.size() || shown[homeFolder.size()] == '/'))
    shown = "~" + shown.substr(homeFolder.size());
  return shown;
}

std::filesystem::path ConfigFolder(const char* home, const char* configHome) {
  if (configHome && configHome[0] == '/') return configHome;
  if (home && home[0] == '/') return std::filesystem::path(home) / ".config";
  return {};
}

std::filesystem::path PicturesFolder(const char* home, const char* configHome) {
  const std::string homeFolder = home ? home : "";
  std::ifstream userDirs(ConfigFolder(home, configHome) / "user-dirs.dirs");
  const std::string entry = PicturesEntry(userDirs, homeFolder);
  return entry.empty() ? std::filesystem::path(homeFolder) : std::filesystem::path(entry);
}

std::string ScreenshotFileName(std::time_t when) {
  char name[40];
  std::strftime(name, sizeof name, "talmerk-%Y%m%d-%H%M%S.png", std::localtime(&when));
  return name;
}
