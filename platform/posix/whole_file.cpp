#include "platform/posix/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

bool WriteAll(int fd, const void* bytes, std::size_t size) {
  const char* data = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;  // a write that takes nothing without an error
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool ReplaceFileWhole(const char* path, const void* bytes, std::size_t size) {
  // A fixed name beside the file would be shared by two runs writing at
  // once, each truncating or renaming the other's half-written bytes:
  // mkostemp makes a name with a random part, and only where none exists.
  // Short, so that it fits wherever the file's own name does.
  const char* slash = std::strrchr(path, '/');
  const std::size_t folder = slash ? static_cast<std::size_t>(slash - path + 1) : 0;
  std::string temporary = std::string(path, folder) + ".talmerk-XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);  // as a file opened the ordinary way
  bool saved = WriteAll(fd, bytes, size);
  int error = errno;
  if (close(fd) != 0 && saved) {
    saved = false;
    error = errno;
  }
  if (saved && rename(temporary.c_str(), path) == 0) return true;
  if (saved) error = errno;
  unlink(temporary.c_str());
  errno = error;
  return false;
}
