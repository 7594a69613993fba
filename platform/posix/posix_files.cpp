// The files of the DOS-style file services on Linux: descriptors, and DOS
// names found ignoring case. A file opened for reading gets its descriptor at its first read:
// the slot list only stamps its files, and a stamp needs no descriptor.
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/backend.h"
#include "platform/posix/dos_names.h"
#include "platform/posix/file_time.h"

namespace {

struct HostFile {
  int fd = -1;              // reading: -1 until the first read
  bool unreadable = false;  // the first read could not open it as a regular file
  char path[kHostPathSize];  // reading: the resolved name, opened at the first read
  off_t size = 0;           // reading: the length at the first read
  bool sparse = false;      // reading: fewer blocks than bytes, so holes to look for
};

HostFile hostFiles[kMaxFiles];
int createError;

bool NotFound(int error) { return error == ENOENT || error == ENOTDIR; }

// Opening does not wait: a FIFO without a reader fails at once instead of
// hanging. What comes after it does wait, so a slow reader of the report
// still receives all of it.
int OpenHost(const char* path, int flags) {
  int fd;
  do fd = open(path, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// FUSE file systems that ignore case (FAT, exFAT) may make a file of its own
// of each spelling that reaches an entry, and one spelled otherwise than
// listed can go on showing what the entry held long ago. On such a device
// only the listed spelling is read.
bool SpellingsMayGoStale(const char* path, dev_t device) {
  static bool known = false, stale = false;
  static dev_t knownDevice;
  if (!known || device != knownDevice) {
    struct statfs system;
    stale = statfs(path, &system) == 0 && system.f_type == FUSE_SUPER_MAGIC;
    known = true;
    knownDevice = device;
  }
  return stale;
}

// The host path of a DOS name for reading, with its status; false if there
// is no such file.
bool ResolveForReading(std::span<const char> name, char (&path)[kHostPathSize], struct stat& status) {
  char exact[kHostPathSize];
  if (!ExactHostPath(name, exact)) return false;
  std::strcpy(path, exact);
  const bool there = stat(path, &status) == 0;
  if (there && !SpellingsMayGoStale(path, status.st_dev)) return true;
  if (!there && !NotFound(errno)) return false;
  char found[kHostPathSize];
  if (!FindHostPath(exact, found, false)) return there;
  std::strcpy(path, found);
  return stat(path, &status) == 0;
}

// Opens a DOS name: the exact spelling at once, the slower look-up only when
// that spelling is not there.
int OpenDosName(std::span<const char> name, int flags) {
  char exact[kHostPathSize];
  if (!ExactHostPath(name, exact)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  int fd = OpenHost(exact, flags & ~O_CREAT);
  if (fd >= 0 || !NotFound(errno)) return fd;
  char found[kHostPathSize];
  if (!FindHostPath(exact, found, (flags & O_CREAT) != 0)) return -1;
  return OpenHost(found, flags);
}

// The first read opens the file, and checks on the descriptor that reads it
// that it is still a regular file: it may have been replaced since it was
// found.
bool OpenForReading(HostFile& file) {
  if (file.fd >= 0) return true;
  if (file.unreadable) return false;
  // Not waiting at the open, as OpenHost; on a regular file O_NONBLOCK
  // changes nothing after it, so it may stay.
  do file.fd = open(file.path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  while (file.fd < 0 && errno == EINTR);
  struct stat status;
  if (file.fd >= 0 && fstat(file.fd, &status) == 0 && S_ISREG(status.st_mode)) {
    file.size = status.st_size;
    file.sparse = status.st_blocks * 512 < status.st_size;
    return true;
  }
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  file.unreadable = true;
  return false;
}

}  // namespace

bool HostOpenRead(unsigned slot, std::span<const char> name, HostFileInfo& info) {
  HostFile& file = hostFiles[slot];
  struct stat status;
  if (!ResolveForReading(name, file.path, status) || !S_ISREG(status.st_mode)) return false;
  file.fd = -1;
  file.unreadable = false;
  // A file is open only briefly, so the time seen at opening is the time.
  info = {true, ModifiedSeconds(status)};
  return true;
}

bool HostCreate(unsigned slot, std::span<const char> name, HostFileInfo& info) {
  HostFile& file = hostFiles[slot];
  // Never through a link: one named like the report, in a save pack say,
  // would have it empty or create any file the user may write.
  file.fd = OpenDosName(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW);
  if (file.fd < 0) {
    createError = errno;
    return false;
  }
  struct stat status;
  if (fstat(file.fd, &status) == 0) info = {true, ModifiedSeconds(status)};
  return true;
}

std::int64_t HostRead(unsigned slot, std::int64_t offset, std::uint8_t* bytes, std::size_t count) {
  HostFile& file = hostFiles[slot];
  if (!OpenForReading(file)) return -1;
  for (;;) {
    // At an offset of its own: looking for holes moves the descriptor's.
    const ssize_t got = pread(file.fd, bytes, count, offset);
    if (got >= 0 || errno != EINTR) return got;
  }
}

std::int64_t HostWrite(unsigned slot, const std::uint8_t* bytes, std::size_t count) {
  for (;;) {
    const ssize_t written = write(hostFiles[slot].fd, bytes, count);
    if (written >= 0 || errno != EINTR) return written;
  }
}

void HostClose(unsigned slot) {
  HostFile& file = hostFiles[slot];
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
}

bool HostFindData(unsigned slot, std::int64_t offset, std::int64_t& data, std::int64_t& dataEnd) {
  HostFile& file = hostFiles[slot];
  if (!OpenForReading(file) || offset >= file.size) return false;
  if (!file.sparse) {
    data = offset;
    dataEnd = kDataToTheEnd;
    return true;
  }
  const off_t found = lseek(file.fd, offset, SEEK_DATA);
  if (found < 0 && errno == ENXIO) {
    // No data from here on: a hole up to the end.
    data = lseek(file.fd, 0, SEEK_END);
    dataEnd = kDataToTheEnd;
    return data >= 0;
  }
  if (found < offset) return false;
  const off_t hole = lseek(file.fd, found, SEEK_HOLE);
  data = found;
  dataEnd = hole > found ? hole : kDataToTheEnd;
  return true;
}

const char* WhyCreateFailed() { return createError == ELOOP ? kLinkNotFollowed : std::strerror(createError); }

bool FileExists(std::span<const char> name) {
  char exact[kHostPathSize];
  if (!ExactHostPath(name, exact)) return false;
  struct stat status;
  if (lstat(exact, &status) == 0) return true;
  char found[kHostPathSize];
  return NotFound(errno) && FindHostPath(exact, found, false);
}
