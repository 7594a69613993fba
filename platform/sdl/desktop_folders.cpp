#include "platform/sdl/desktop_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

namespace {

// The user-dirs file's text; empty unless it is a regular file of at most
// 64 KB. A FIFO or a device of that name must neither stop the program nor
// flood it.
std::string UserDirsText(const std::filesystem::path& path) {
  constexpr std::size_t kMost = 64 * 1024;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string text;
  struct stat status;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= static_cast<off_t>(kMost)) {
    // One byte more than allowed shows a file that grew, or one that tells no size.
    text.resize(kMost + 1);
    std::size_t got = 0;
    ssize_t n = 1;
    while (got < text.size() && (n = read(fd, text.data() + got, text.size() - got)) != 0) {
      if (n < 0 && errno != EINTR) break;
      if (n > 0) got += static_cast<std::size_t>(n);
    }
    text.resize(n < 0 || got > kMost ? 0 : got);
  }
  close(fd);
  return text;
}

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
  const std::filesystem::path config = ConfigFolder(home, configHome);
  std::istringstream userDirs(config.empty() ? std::string() : UserDirsText(config / "user-dirs.dirs"));
  const std::string entry = PicturesEntry(userDirs, homeFolder);
  return entry.empty() ? std::filesystem::path(homeFolder) : std::filesystem::path(entry);
}
