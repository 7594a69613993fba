#include "platform/posix/served_slots.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/posix/dos_names.h"
#include "platform/posix/file_time.h"

namespace {

// A descriptor closed with its scope.
struct Descriptor {
  int fd;
  explicit Descriptor(int opened) : fd(opened) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// path below the folder of folderFd, every link on the way resolved only
// inside it: an absolute link, a ".." above it or a link out of it fails.
// Never waits: a FIFO fails later, as no regular file.
int OpenBeneath(int folderFd, const char* path, std::uint64_t flags) {
  open_how how{};
  how.flags = flags | O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd;
  do fd = syscall(SYS_openat2, folderFd, path, &how, sizeof how);
  while (fd < 0 && errno == EINTR);
  return static_cast<int>(fd);
}

// The entry of folderFd that best spells wanted by the DOS names' rules.
bool FindSpelling(int folderFd, const char* wanted, char (&found)[kDosNameLimit + 1]) {
  const int scanFd = dup(folderFd);
  if (scanFd < 0) return false;
  DIR* folder = fdopendir(scanFd);
  if (!folder) {
    close(scanFd);
    return false;
  }
  bool have = false;
  while (const dirent* entry = readdir(folder)) {
    if (std::strlen(entry->d_name) > kDosNameLimit || !BetterSpelling(entry->d_name, wanted, found, have)) continue;
    std::strcpy(found, entry->d_name);
    have = true;
  }
  closedir(folder);
  return have;
}

// The save file of slot, open, with its status.
int OpenSave(unsigned slot, struct stat& status) {
  if (slot < 1 || slot > 10) return -1;
  const Descriptor game(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  char slotName[16];
  std::snprintf(slotName, sizeof slotName, "GAME_%u", slot);
  char folderName[kDosNameLimit + 1];
  if (game.fd < 0 || !FindSpelling(game.fd, slotName, folderName)) return -1;
  const Descriptor folder(OpenBeneath(game.fd, folderName, O_DIRECTORY));
  char fileName[kDosNameLimit + 1];
  if (folder.fd < 0 || !FindSpelling(folder.fd, "TALMERK.DAT", fileName)) return -1;
  char path[2 * kDosNameLimit + 2];
  std::snprintf(path, sizeof path, "%s/%s", folderName, fileName);
  // From the game folder, so that a link to another slot's file is found.
  const int fd = OpenBeneath(game.fd, path, 0);
  if (fd >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kLargestServedSave)
    return fd;
  if (fd >= 0) close(fd);
  return -1;
}

}  // namespace

bool LookAtSavedSlot(unsigned slot, SavedSlot& save) {
  struct stat status;
  const Descriptor file(OpenSave(slot, status));
  if (file.fd < 0) return false;
  save = {status.st_size, ModifiedSeconds(status)};
  return true;
}

bool ReadSavedSlot(unsigned slot, std::vector<char>& bytes, SavedSlot& save) {
  struct stat status;
  const Descriptor file(OpenSave(slot, status));
  if (file.fd < 0) return false;
  // To its end as it is now, however its length changed since the status:
  // never more than a save may have.
  bytes.resize(static_cast<std::size_t>(status.st_size) + 1);
  std::size_t have = 0;
  for (;;) {
    if (have == bytes.size()) {
      if (bytes.size() > kLargestServedSave) return false;
      bytes.resize(std::min<std::size_t>(bytes.size() * 2, kLargestServedSave + 1));
    }
    const ssize_t got = pread(file.fd, bytes.data() + have, bytes.size() - have, static_cast<off_t>(have));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  bytes.resize(have);
  save = {static_cast<std::int64_t>(have), ModifiedSeconds(status)};
  return true;
}
