/*
 * Saves a picture's bytes in one of two ways: over whatever is there, through ReplaceFileWhole, or
 * with O_EXCL only as a new file.
 */
#include "platform/posix/picture_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/whole_file.h"

bool WritePictureFile(const char* path, const std::vector<std::uint8_t>& bytes) {
  return ReplaceFileWhole(path, bytes.data(), bytes.size());
}

bool WriteNewPictureFile(const char* path, const std::vector<std::uint8_t>& bytes) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool saved = WriteAll(fd, bytes.data(), bytes.size());
  // Kept because close and unlink may set errno themselves, and the caller needs the first
  // failure.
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
