#include "platform/posix/file_watch.h"

#include <limits.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/posix/dos_names.h"

namespace {

constexpr unsigned kMaxTags = 16;
constexpr int kMaxSteps = 12;  // entries on the way of one file, links included
constexpr int kMaxLinks = 8;   // further, a loop is taken for what it is
constexpr int kMaxWatches = kMaxTags * kMaxSteps + 1;

// One mask for every folder: inotify keeps one watch, with one mask, per
// folder, however many files have it on their way. Its entries made, gone,
// renamed, touched or written, and the folder itself going.
constexpr std::uint32_t kWatched = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_MODIFY |
                                   IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t kEntryChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB;
// In the folder above the game folder: a folder coming to the game folder's
// path.
constexpr std::uint32_t kComing = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;

// An entry the way passes: its name in the folder of this watch.
struct Step {
  int watch;
  char name[NAME_MAX + 1];
};

struct WatchedFile {
  bool used;
  char exact[kHostPathSize];  // the DOS name's own spelling, relative to the game folder
  Step steps[kMaxSteps];
  int stepCount;
  bool reachesFile;  // the last step is the file's own entry, there or not
  bool found;        // and it is there
};

WatchedFile files[kMaxTags];
int inotifyFd = -1;
int gameFolderWatch = -1;
int held[kMaxWatches];
int heldCount;
// The game folder by its path, for one made again there.
char gamePath[PATH_MAX];
char gameName[NAME_MAX + 1];
int aboveWatch = -1;
// Written since their last close, by tag.
std::uint16_t openForWriting;

bool Join(char (&path)[PATH_MAX], const char* folder, const char* name) {
  const char* between = folder[0] != '\0' && folder[std::strlen(folder) - 1] == '/' ? "" : "/";
  const int length = std::snprintf(path, sizeof path, "%s%s%s", folder, between, name);
  return length > 0 && length < static_cast<int>(sizeof path);
}

void AddStep(WatchedFile& file, const char* folder, const char* name) {
  const int watch = inotify_add_watch(inotifyFd, folder, kWatched);
  if (watch < 0 || file.stepCount == kMaxSteps) return;
  Step& step = file.steps[file.stepCount++];
  step.watch = watch;
  std::strcpy(step.name, name);
}

// Follows the file's way from the game folder as the system resolves it,
// noting each entry it passes in the folder that holds it: slot folders and
// the file by their DOS names in any letter case, links by what they point
// at. A missing entry ends the way; its folder shows it coming.
void Walk(WatchedFile& file) {
  file.stepCount = 0;
  file.reachesFile = file.found = false;
  char folder[PATH_MAX] = ".";
  char rest[PATH_MAX];
  std::strcpy(rest, file.exact);
  std::size_t ownFrom = 0;  // rest from here on is the DOS name's own
  char ownPart[kHostPathSize] = "";
  int links = 0;
  for (std::size_t at = 0; rest[at] != '\0';) {
    if (rest[at] == '/') {
      ++at;
      continue;
    }
    const std::size_t end = at + std::strcspn(rest + at, "/");
    if (end - at > NAME_MAX) return;
    char name[NAME_MAX + 1];
    std::memcpy(name, rest + at, end - at);
    name[end - at] = '\0';
    const bool own = at >= ownFrom;
    at = end;
    const bool last = rest[at + std::strspn(rest + at, "/")] == '\0';
    if (own) {
      // No longer than the DOS name it comes from.
      if (ownPart[0] != '\0') std::strcat(ownPart, "/");
      std::strcat(ownPart, name);
    }
    if (std::strcmp(name, ".") == 0) continue;
    char path[PATH_MAX];
    if (std::strcmp(name, "..") == 0) {
      if (!Join(path, folder, name)) return;
      std::strcpy(folder, path);
      continue;
    }
    char found[kHostPathSize];
    if (own && FindHostPath(ownPart, found, false)) {
      const char* slash = std::strrchr(found, '/');
      std::strcpy(name, slash ? slash + 1 : found);
    }
    AddStep(file, folder, name);
    struct stat status;
    if (!Join(path, folder, name)) return;
    if (lstat(path, &status) != 0) {
      file.reachesFile = last;
      return;
    }
    if (S_ISLNK(status.st_mode)) {
      // What the link points at takes its place on the way.
      char target[PATH_MAX];
      const ssize_t length = readlink(path, target, sizeof target - 1);
      if (++links > kMaxLinks || length <= 0) return;
      target[length] = '\0';
      char joined[PATH_MAX];
      if (std::snprintf(joined, sizeof joined, "%s/%s", target, rest + at) >= static_cast<int>(sizeof joined)) return;
      ownFrom = (ownFrom > at ? ownFrom - at : 0) + static_cast<std::size_t>(length) + 1;
      std::strcpy(rest, joined);
      at = 0;
      if (target[0] == '/') std::strcpy(folder, "/");
      continue;
    }
    if (last) {
      file.reachesFile = file.found = true;
      return;
    }
    std::strcpy(folder, path);
  }
}

bool Holds(const int* watches, int count, int watch) {
  for (int i = 0; i < count; ++i)
    if (watches[i] == watch) return true;
  return false;
}

// Every file's way again; the watches no way passes any more are dropped.
// The tags of the files found now that were not before: a folder made or
// renamed into place with the save in it, which may have been written before
// the new folder could be watched.
std::uint16_t WalkAll() {
  std::uint16_t appeared = 0;
  int before[kMaxWatches];
  const int beforeCount = heldCount;
  std::memcpy(before, held, sizeof held);
  heldCount = 0;
  const auto keep = [](int watch) {
    if (watch >= 0 && !Holds(held, heldCount, watch) && heldCount < kMaxWatches) held[heldCount++] = watch;
  };
  keep(gameFolderWatch);
  for (unsigned tag = 0; tag < kMaxTags; ++tag) {
    WatchedFile& file = files[tag];
    if (!file.used) continue;
    const bool foundBefore = file.found;
    Walk(file);
    if (file.found && !foundBefore) appeared |= static_cast<std::uint16_t>(1u << tag);
    for (int i = 0; i < file.stepCount; ++i) keep(file.steps[i].watch);
  }
  for (int i = 0; i < beforeCount; ++i)
    if (!Holds(held, heldCount, before[i]) && before[i] != aboveWatch) inotify_rm_watch(inotifyFd, before[i]);
  return appeared;
}

std::uint16_t UsedTags() {
  std::uint16_t tags = 0;
  for (unsigned tag = 0; tag < kMaxTags; ++tag)
    if (files[tag].used) tags |= static_cast<std::uint16_t>(1u << tag);
  return tags;
}

// The folder above the game folder, for a folder made again at its path.
void WatchAbove() {
  char here[PATH_MAX];
  if (!getcwd(here, sizeof here) || std::strcmp(here, "/") == 0) return;
  std::strcpy(gamePath, here);
  char* slash = std::strrchr(here, '/');
  std::strcpy(gameName, slash + 1);
  *(slash == here ? slash + 1 : slash) = '\0';
  aboveWatch = inotify_add_watch(inotifyFd, here, kComing);
}

// A folder at the game folder's path that is not the current directory: the
// game folder made again. It becomes the current directory.
bool Rejoin() {
  struct stat there, here;
  if (stat(gamePath, &there) != 0 || !S_ISDIR(there.st_mode) ||
      (stat(".", &here) == 0 && here.st_dev == there.st_dev && here.st_ino == there.st_ino) || chdir(gamePath) != 0)
    return false;
  gameFolderWatch = inotify_add_watch(inotifyFd, ".", kWatched);
  return true;
}

bool Start() {
  if (inotifyFd >= 0) return true;
  inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotifyFd < 0) return false;
  // Without it slot folders made later go unseen; those there now still work.
  gameFolderWatch = inotify_add_watch(inotifyFd, ".", kWatched);
  WatchAbove();
  return true;
}

// What one event says of the watched files, name its entry's name (when
// event.len is not 0); rewalk when the way of one may have changed.
void Take(const inotify_event& event, const char* name, FileChanges& changes, bool& rewalk) {
  if (event.mask & IN_Q_OVERFLOW) {
    // Events were lost: anything may have changed.
    changes.tags |= UsedTags();
    rewalk = true;
    return;
  }
  if (event.wd == aboveWatch && event.len && std::strcmp(name, gameName) == 0 && Rejoin()) {
    changes.tags |= UsedTags();
    rewalk = true;
    return;
  }
  for (unsigned tag = 0; tag < kMaxTags; ++tag) {
    WatchedFile& file = files[tag];
    const std::uint16_t bit = static_cast<std::uint16_t>(1u << tag);
    for (int i = 0; file.used && i < file.stepCount; ++i) {
      const Step& step = file.steps[i];
      if (step.watch != event.wd) continue;
      if (!event.len) {
        // The folder itself went, or was moved elsewhere.
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
          changes.tags |= bit;
          rewalk = true;
        }
        continue;
      }
      if (!SameIgnoringCase(name, step.name)) continue;
      const bool ownEntry = file.reachesFile && i == file.stepCount - 1;
      if (ownEntry && (event.mask & (IN_MODIFY | IN_CREATE | IN_MOVED_TO))) {
        changes.written = static_cast<std::uint8_t>(tag);
        // Created or written: open to its writer until it is closed; moved
        // into place: whole.
        openForWriting = static_cast<std::uint16_t>(event.mask & IN_MOVED_TO ? openForWriting & ~bit
                                                                              : openForWriting | bit);
      } else if (ownEntry && (event.mask & IN_CLOSE_WRITE)) {
        openForWriting = static_cast<std::uint16_t>(openForWriting & ~bit);
      } else if (!(event.mask & kEntryChanges)) {
        continue;  // another file's writes, named like a folder on the way
      }
      if (event.mask & (IN_DELETE | IN_MOVED_FROM)) openForWriting = static_cast<std::uint16_t>(openForWriting & ~bit);
      changes.tags |= bit;
      // A link may have come or gone anywhere on the way, the file itself too.
      if (event.mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) rewalk = true;
      if (!ownEntry && (event.mask & IN_ATTRIB)) rewalk = true;
    }
  }
}

}  // namespace

void TakeRecords(std::span<const char> bytes, FileChanges& changes, bool& rewalk) {
  for (std::size_t at = 0; at < bytes.size();) {
    inotify_event head;
    const std::size_t left = bytes.size() - at;
    if (left < sizeof head) break;
    std::memcpy(&head, bytes.data() + at, sizeof head);
    const char* name = bytes.data() + at + sizeof head;
    // The kernel pads each name with NULs; a record that is cut short, or a
    // name without its end, counts as lost events.
    if (head.len > left - sizeof head || (head.len && !std::memchr(name, '\0', head.len))) {
      head.mask = IN_Q_OVERFLOW;
      head.len = 0;
      Take(head, name, changes, rewalk);
      break;
    }
    Take(head, name, changes, rewalk);
    at += sizeof head + head.len;
  }
}

bool WatchSlotFile(std::span<const char> name, unsigned tag) {
  char exact[kHostPathSize];
  if (tag >= kMaxTags || !ExactHostPath(name, exact) || !Start()) return false;
  WatchedFile& file = files[tag];
  file.used = true;
  file.found = false;
  std::strcpy(file.exact, exact);
  WalkAll();
  return true;
}

int FileChangesDescriptor() { return inotifyFd; }

FileChanges TakeFileChanges() {
  alignas(inotify_event) char buffer[4096];
  FileChanges changes{};
  bool rewalk = false;
  for (ssize_t got; inotifyFd >= 0 && (got = read(inotifyFd, buffer, sizeof buffer)) > 0;)
    TakeRecords(std::span(buffer, static_cast<std::size_t>(got)), changes, rewalk);
  if (rewalk) {
    const std::uint16_t appeared = WalkAll();
    changes.tags |= appeared;
    for (unsigned tag = 0; tag < kMaxTags && changes.written == kNothingWritten; ++tag)
      if ((appeared >> tag) & 1) changes.written = static_cast<std::uint8_t>(tag);
  }
  changes.writing = openForWriting & changes.tags;
  return changes;
}

void DropFileWatches() {
  if (inotifyFd >= 0) close(inotifyFd);  // closing it drops every watch
  inotifyFd = -1;
  for (WatchedFile& file : files) file.used = false;
  gameFolderWatch = aboveWatch = -1;
  heldCount = 0;
  openForWriting = 0;
}
