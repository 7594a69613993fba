// DOS-style files on Linux: 16-bit handles over file descriptors. Reads and
// writes go through a buffer per handle, so reading a file record by record
// costs a few system calls, not one per record. A file opened for reading
// gets its descriptor at its first read: the slot list only stamps its
// files, and a stamp needs no descriptor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/file_backend.h"
#include "platform/posix/dos_names.h"
#include "platform/posix/file_time.h"

namespace {

constexpr int kMaxFiles = 8;
constexpr std::size_t kBufferSize = 65536;  // one RdBin of any count fits

struct OpenFile {
  bool inUse = false;
  int fd = -1;  // reading: -1 until the first read
  bool unreadable = false;  // the first read could not open it as a regular file
  char path[kHostPathSize];  // reading: the resolved name, opened at the first read
  bool writing = false;
  bool writeFailed = false;
  bool haveTime = false;
  bool atEnd = false;  // a read came back short: the end of the file
  off_t next = 0;      // reading: the file offset of buffer[end]
  off_t dataEnd = 0;   // reading: no hole starts before this offset
  off_t size = 0;      // reading: the length when it was opened
  std::int64_t modified = 0;  // seconds since 1970, UTC
  std::size_t start = 0;  // reading: unread bytes are buffer[start, end)
  std::size_t end = 0;    // writing: pending bytes are buffer[0, end)
  std::uint8_t buffer[kBufferSize];
};

OpenFile files[kMaxFiles];

constexpr off_t kNoHole = std::numeric_limits<off_t>::max();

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

// The host path of a DOS name for reading, with its status; false if there
// is no such file.
bool ResolveForReading(std::span<const char> name, char (&path)[kHostPathSize], struct stat& status) {
  char exact[kHostPathSize];
  if (!ExactHostPath(name, exact)) return false;
  std::strcpy(path, exact);
  if (stat(path, &status) == 0) return true;
  if (!NotFound(errno) || !FindHostPath(exact, path, false)) return false;
  return stat(path, &status) == 0;
}

// Opens a DOS name: the exact spelling at once, the slower look-up only when
// that spelling is not there.
int OpenDosName(std::span<const char> name, int flags) {
  char exact[kHostPathSize];
  if (!ExactHostPath(name, exact)) return -1;
  int fd = OpenHost(exact, flags & ~O_CREAT);
  if (fd >= 0 || !NotFound(errno)) return fd;
  char found[kHostPathSize];
  if (!FindHostPath(exact, found, (flags & O_CREAT) != 0)) return -1;
  return OpenHost(found, flags);
}

FileHandle Adopt(int fd, bool writing, const struct stat* status) {
  for (int i = 0; i < kMaxFiles; ++i) {
    OpenFile& file = files[i];
    if (file.inUse) continue;
    file.inUse = true;
    file.unreadable = false;
    file.fd = fd;
    file.writing = writing;
    file.writeFailed = false;
    file.start = file.end = 0;
    file.atEnd = false;
    file.next = file.dataEnd = file.size = 0;
    // A file is open only briefly, so the time seen at opening is the time.
    file.haveTime = status != nullptr;
    if (status) file.modified = ModifiedSeconds(*status);
    return static_cast<FileHandle>(i);
  }
  if (fd >= 0) close(fd);
  return kNoFile;
}

OpenFile* Lookup(FileHandle handle) {
  if (handle >= kMaxFiles || !files[handle].inUse) return nullptr;
  return &files[handle];
}

// The first read opens the file, and checks on the descriptor that reads it
// that it is still a regular file: it may have been replaced since OpenRead.
bool OpenForReading(OpenFile& file) {
  if (file.fd >= 0) return true;
  if (file.unreadable) return false;
  // Not waiting at the open, as OpenHost; on a regular file O_NONBLOCK
  // changes nothing after it, so it may stay.
  do file.fd = open(file.path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  while (file.fd < 0 && errno == EINTR);
  struct stat status;
  if (file.fd >= 0 && fstat(file.fd, &status) == 0 && S_ISREG(status.st_mode)) {
    file.size = status.st_size;
    // Blocks for every byte: no holes to look for.
    if (status.st_blocks * 512 >= status.st_size) file.dataEnd = kNoHole;
    return true;
  }
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  file.unreadable = true;
  return false;
}

void Flush(OpenFile& file) {
  std::size_t done = 0;
  while (done < file.end && !file.writeFailed) {
    const ssize_t n = write(file.fd, file.buffer + done, file.end - done);
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else if (n < 0 && errno == EINTR)
      continue;
    else
      file.writeFailed = true;  // later writes are dropped; nothing is reported
  }
  file.end = 0;
}

}  // namespace

bool WriteBufferOf(FileHandle handle, WriteBuffer& buffer) {
  OpenFile* file = Lookup(handle);
  if (!file || !file->writing) return false;
  buffer = {file->buffer, kBufferSize, &file->end};
  return true;
}

void FlushWrites(FileHandle handle) {
  if (OpenFile* file = Lookup(handle); file && file->writing) Flush(*file);
}

FileHandle OpenRead(std::span<const char> name) {
  char path[kHostPathSize];
  struct stat status;
  // Directories, FIFOs and devices are refused: reading one could block or
  // never end.
  if (!ResolveForReading(name, path, status) || !S_ISREG(status.st_mode)) return kNoFile;
  const FileHandle handle = Adopt(-1, false, &status);
  if (handle != kNoFile) std::strcpy(files[handle].path, path);
  return handle;
}

FileHandle Create(std::span<const char> name) {
  const int fd = OpenDosName(name, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) return kNoFile;
  struct stat status;
  return Adopt(fd, true, fstat(fd, &status) == 0 ? &status : nullptr);
}

void Close(FileHandle handle) {
  OpenFile* file = Lookup(handle);
  if (!file) return;
  if (file->writing) Flush(*file);
  if (file->fd >= 0) close(file->fd);
  file->fd = -1;
  file->inUse = false;
}

void CloseAllFiles() {
  for (int i = 0; i < kMaxFiles; ++i) Close(static_cast<FileHandle>(i));
}

std::uint16_t RdBin(FileHandle handle, std::span<std::uint8_t> buffer, std::uint16_t count) {
  OpenFile* file = Lookup(handle);
  if (!file || file->writing) return 0;
  const std::size_t wanted = std::min<std::size_t>(count, buffer.size());
  if (file->end - file->start >= wanted) {
    // The usual case: the bytes are in the buffer already.
    std::memcpy(buffer.data(), file->buffer + file->start, wanted);
    file->start += wanted;
    return static_cast<std::uint16_t>(wanted);
  }
  if (!OpenForReading(*file)) return 0;
  // Refill behind the bytes still buffered, so that a failed read leaves
  // the caller's array as it was.
  std::memmove(file->buffer, file->buffer + file->start, file->end - file->start);
  file->end -= file->start;
  file->start = 0;
  // Only regular files are read, and on those a short read is the end:
  // no further call is needed to learn it.
  while (file->end < wanted && !file->atEnd) {
    const std::size_t room = kBufferSize - file->end;
    // At an offset of its own: looking for holes moves the descriptor's.
    const ssize_t n = pread(file->fd, file->buffer + file->end, room, file->next);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return 0;
    file->atEnd = static_cast<std::size_t>(n) < room;
    file->end += static_cast<std::size_t>(n);
    file->next += n;
  }
  const std::size_t delivered = std::min(wanted, file->end - file->start);
  std::memcpy(buffer.data(), file->buffer + file->start, delivered);
  file->start += delivered;
  return static_cast<std::uint16_t>(delivered);
}

void SkipHole(FileHandle handle, std::uint16_t blockLength) {
#ifdef SEEK_DATA
  OpenFile* file = Lookup(handle);
  if (!file || file->writing || blockLength == 0) return;
  const off_t here = file->next - static_cast<off_t>(file->end - file->start);
  if (here < file->dataEnd) return;  // asked already: data up to there
  if (!OpenForReading(*file) || here < file->dataEnd) return;
  if (here >= file->size) return;  // nothing after it to skip, as far as opening saw
  off_t data = lseek(file->fd, here, SEEK_DATA);
  if (data < 0 && errno == ENXIO) {
    // No data from here on: a hole up to the end.
    data = lseek(file->fd, 0, SEEK_END);
    file->dataEnd = kNoHole;
  } else if (data >= here) {
    const off_t hole = lseek(file->fd, data, SEEK_HOLE);
    file->dataEnd = hole > data ? hole : kNoHole;
  } else {
    file->dataEnd = kNoHole;  // the system cannot tell: read it all
    return;
  }
  if (data <= here) return;
  // Whole blocks only, so that the block that straddles the hole's end is
  // read as it stands.
  const off_t skip = (data - here) / blockLength * blockLength;
  if (skip <= static_cast<off_t>(file->end - file->start)) {
    file->start += static_cast<std::size_t>(skip);
    return;
  }
  file->start = file->end = 0;
  file->next = here + skip;
  file->atEnd = false;
#else
  // Emscripten's in-memory files keep no holes, and it has no way to ask.
  (void)handle;
  (void)blockLength;
#endif
}

bool FileExists(std::span<const char> name) {
  char exact[kHostPathSize];
  if (!ExactHostPath(name, exact)) return false;
  struct stat status;
  if (lstat(exact, &status) == 0) return true;
  char found[kHostPathSize];
  return NotFound(errno) && FindHostPath(exact, found, false);
}

bool FileStamp(FileHandle handle, StampRecord& stamp) {
  OpenFile* file = Lookup(handle);
  return file && file->haveTime && FileTimeStamp(file->modified, stamp);
}
