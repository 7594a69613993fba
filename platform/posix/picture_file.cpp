#include "platform/posix/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

bool WritePictureFile(const char* path, const std::vector<std::uint8_t>& bytes) {
  // Written beside the target under a name of its own and renamed into
  // place: a failed write leaves neither a partial picture nor that name.
  const std::string target = path;
  const std::size_t slash = target.rfind('/');
  std::string temporary = (slash == std::string::npos ? "" : target.substr(0, slash + 1)) + ".talmerk-png-XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);  // as a file opened the ordinary way
  bool saved = WriteAll(fd, bytes.data(), bytes.size());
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

bool WriteNewPictureFile(const char* path, const std::vector<std::uint8_t>& bytes) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool saved = WriteAll(fd, bytes.data(), bytes.size());
  int error = errno;
  if (close(fd) != 0 && saved) {
    saved = false;
    error = errno;
  }
  if (saved) return true;
  unlink(path);  // made just now: no half picture stays
  errno = error;
  return false;
}
