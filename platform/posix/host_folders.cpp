// Folders and small whole files by their paths, on Linux.
#include "platform/backend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/posix/whole_file.h"

// Follows links, so a link to a folder counts as a folder. On failure the reason is returned and
// isFolder keeps its old value.
const char* LookAt(const char* path, bool& isFolder) {
  struct stat status;
  if (stat(path, &status) != 0) return std::strerror(errno);
  isFolder = S_ISDIR(status.st_mode);
  return nullptr;
}

const char* EnterFolder(const char* folder) { return chdir(folder) == 0 ? nullptr : std::strerror(errno); }

bool CurrentFolder(char (&folder)[kFolderCapacity]) { return getcwd(folder, sizeof folder) != nullptr; }

// Returns the count read, 0 for an empty file, -1 on failure. A file longer than bytes is cut
// without a sign: with room for 100, a file of 150 gives 100.
long ReadRegularFile(const char* path, std::span<char> bytes) {
  struct stat status;
  if (stat(path, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  // And regular still when opened, without waiting if it has become a FIFO.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  long got = 0;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) got = -1;
  while (got >= 0 && static_cast<std::size_t>(got) < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - static_cast<std::size_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) got = -1;
      break;
    }
    got += n;
  }
  close(fd);
  return got;
}

bool ReplaceWholeFile(const char* path, std::span<const char> bytes) {
  // Keeps a file-system error from throwing. It is not looked at, so the result is that of the
  // write alone.
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  return ReplaceFileWhole(path, bytes.data(), bytes.size());
}
