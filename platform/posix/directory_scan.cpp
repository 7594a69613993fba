// Reading a directory, for the name lookup and the slot folders: Linux hands
// over many entries per call with getdents64.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/backend.h"

namespace {
alignas(8) char directoryEntries[32768];
}  // namespace

bool ScanDirectory(const char* directory, EntryVisitor visit, void* context) {
  const int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool going = true;
  ssize_t bytes;
  while (going && (bytes = getdents64(fd, reinterpret_cast<struct dirent64*>(directoryEntries), sizeof directoryEntries)) > 0) {
    for (ssize_t at = 0; going && at < bytes;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(directoryEntries + at);
      at += entry->d_reclen;
      going = visit(entry->d_name, context);
    }
  }
  close(fd);
  return true;
}
