#include "platform/posix/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

#include "platform/posix/dos_names.h"

namespace {

constexpr unsigned kMaxTags = 16;

// Entries of the game folder: slot folders appearing, going or renamed.
constexpr std::uint32_t kFolderEntries = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
// A slot folder: its file written, touched, appearing, going or renamed,
// and the folder itself going away.
constexpr std::uint32_t kFileChanges = kFolderEntries | IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF |
                                       IN_MOVE_SELF | IN_ONLYDIR;

struct WatchedFile {
  bool used;
  char folder[kHostPathSize];  // exact spelling, relative to the game folder
  char leaf[kHostPathSize];
  int watch;  // on the folder as it resolves now; -1 while there is none
};

WatchedFile files[kMaxTags];
int inotifyFd = -1;
int gameFolderWatch = -1;

bool InUse(int watch) {
  for (const WatchedFile& file : files)
    if (file.used && file.watch == watch) return true;
  return false;
}

// Points the file's watch at its folder as it resolves now, in whatever
// letter case it has.
void Aim(WatchedFile& file) {
  char found[kHostPathSize];
  const int old = file.watch;
  file.watch = FindHostPath(file.folder, found, false) ? inotify_add_watch(inotifyFd, found, kFileChanges) : -1;
  // One watch per folder: two names that resolve alike share it.
  if (old >= 0 && old != file.watch && !InUse(old)) inotify_rm_watch(inotifyFd, old);
}

bool Start() {
  if (inotifyFd >= 0) return true;
  inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotifyFd < 0) return false;
  // Without it slot folders made later go unseen; those there now still work.
  gameFolderWatch = inotify_add_watch(inotifyFd, ".", kFolderEntries | IN_ONLYDIR);
  return true;
}

std::uint16_t TagsOf(const inotify_event& event) {
  std::uint16_t tags = 0;
  for (unsigned tag = 0; tag < kMaxTags; ++tag) {
    WatchedFile& file = files[tag];
    if (!file.used) continue;
    const bool folderChanged = event.wd == gameFolderWatch && event.len && SameIgnoringCase(event.name, file.folder);
    const bool folderGone = event.wd == file.watch && (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED));
    const bool fileChanged = event.wd == file.watch && event.len && SameIgnoringCase(event.name, file.leaf);
    // Events were lost: anything may have changed.
    const bool lost = event.mask & IN_Q_OVERFLOW;
    if (folderChanged || folderGone || lost) Aim(file);
    if (folderChanged || folderGone || fileChanged || lost) tags |= static_cast<std::uint16_t>(1u << tag);
  }
  return tags;
}

}  // namespace

bool WatchSlotFile(std::span<const char> name, unsigned tag) {
  char exact[kHostPathSize];
  if (tag >= kMaxTags || !ExactHostPath(name, exact)) return false;
  const char* slash = std::strchr(exact, '/');
  if (!slash || std::strchr(slash + 1, '/') || !Start()) return false;
  WatchedFile& file = files[tag];
  file.used = true;
  std::memcpy(file.folder, exact, static_cast<std::size_t>(slash - exact));
  file.folder[slash - exact] = '\0';
  std::strcpy(file.leaf, slash + 1);
  file.watch = -1;
  Aim(file);
  return true;
}

int FileChangesDescriptor() { return inotifyFd; }

std::uint16_t TakeFileChanges() {
  alignas(inotify_event) char buffer[4096];
  std::uint16_t tags = 0;
  for (ssize_t got; inotifyFd >= 0 && (got = read(inotifyFd, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const auto& event = *reinterpret_cast<const inotify_event*>(buffer + at);
      tags |= TagsOf(event);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
    }
  }
  return tags;
}

void DropFileWatches() {
  if (inotifyFd >= 0) close(inotifyFd);  // closing it drops every watch
  inotifyFd = -1;
  for (WatchedFile& file : files) file.used = false;
  gameFolderWatch = -1;
}
