// Watching the slot files with inotify. A thread sleeps on the inotify
// descriptor and only wakes the SDL wait; the main thread reads the changes,
// aims the watches anew and holds a burst back until it has ended, so that a
// save written in several writes gives one reload.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/backend.h"
#include "platform/posix/dos_names.h"
#include "platform/sdl/sdl_backend.h"

namespace {

// A game writes a save in several writes; this long after the last one the
// file is taken as complete.
constexpr Uint64 kQuietMilliseconds = 200;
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
int stopFd = -1;     // tells the thread to end
int readDoneFd = -1;  // the main thread has read what was there
std::thread waker;
Uint32 wakeEventType = static_cast<Uint32>(-1);
std::uint16_t pendingTags;
Uint64 dueTicks;

void WaitReadable(pollfd* fds, nfds_t count) {
  while (poll(fds, count, -1) < 0 && errno == EINTR) {
  }
}

// Sleeps until inotify has something, wakes the SDL wait, and sleeps again
// only once the main thread has read it (the descriptor stays readable till
// then).
void Wake() {
  for (;;) {
    pollfd changes[2] = {{inotifyFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    WaitReadable(changes, 2);
    if (changes[1].revents) return;
    SDL_Event event{};
    event.type = wakeEventType;
    if (SDL_PushEvent(&event) != 1) {
      // SDL's queue is full: try again a little later.
      pollfd stop{stopFd, POLLIN, 0};
      if (poll(&stop, 1, 100) > 0) return;
      continue;
    }
    pollfd done[2] = {{readDoneFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    WaitReadable(done, 2);
    if (done[1].revents) return;
    eventfd_t ignored;
    eventfd_read(readDoneFd, &ignored);
  }
}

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
  if (wakeEventType == static_cast<Uint32>(-1)) wakeEventType = SDL_RegisterEvents(1);
  if (wakeEventType == static_cast<Uint32>(-1)) return false;
  inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  stopFd = eventfd(0, EFD_CLOEXEC);
  readDoneFd = eventfd(0, EFD_CLOEXEC);
  if (inotifyFd < 0 || stopFd < 0 || readDoneFd < 0) {
    DropWatches();
    return false;
  }
  // Without it slot folders made later go unseen; those there now still work.
  gameFolderWatch = inotify_add_watch(inotifyFd, ".", kFolderEntries | IN_ONLYDIR);
  waker = std::thread(Wake);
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

// Slot files only: a file in a folder of the game folder.
void WatchFile(std::span<const char> name, unsigned tag) {
  char exact[kHostPathSize];
  if (tag >= kMaxTags || !ExactHostPath(name, exact)) return;
  const char* slash = std::strchr(exact, '/');
  if (!slash || std::strchr(slash + 1, '/') || !Start()) return;
  WatchedFile& file = files[tag];
  file.used = true;
  std::memcpy(file.folder, exact, static_cast<std::size_t>(slash - exact));
  file.folder[slash - exact] = '\0';
  std::strcpy(file.leaf, slash + 1);
  file.watch = -1;
  Aim(file);
}

void DropWatches() {
  if (waker.joinable()) {
    eventfd_write(stopFd, 1);
    waker.join();
  }
  for (int* fd : {&inotifyFd, &stopFd, &readDoneFd}) {
    if (*fd >= 0) close(*fd);  // closing inotify drops every watch
    *fd = -1;
  }
  // A wakeup already queued belongs to the watches just dropped.
  if (wakeEventType != static_cast<Uint32>(-1)) SDL_FlushEvent(wakeEventType);
  for (WatchedFile& file : files) file.used = false;
  gameFolderWatch = -1;
  pendingTags = 0;
}

bool IsWatchEvent(const SDL_Event& event) { return inotifyFd >= 0 && event.type == wakeEventType; }

void ReadFileChanges() {
  alignas(inotify_event) char buffer[4096];
  std::uint16_t tags = 0;
  for (ssize_t got; (got = read(inotifyFd, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const auto& event = *reinterpret_cast<const inotify_event*>(buffer + at);
      tags |= TagsOf(event);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
    }
  }
  eventfd_write(readDoneFd, 1);
  if (!tags) return;
  pendingTags |= tags;
  dueTicks = SDL_GetTicks64() + kQuietMilliseconds;
}

int ChangesDueIn() {
  if (!pendingTags) return -1;
  const Uint64 now = SDL_GetTicks64();
  return now >= dueTicks ? 0 : static_cast<int>(dueTicks - now);
}

void PushDueChanges() {
  if (pendingTags && SDL_GetTicks64() >= dueTicks) {
    PushFilesChanged(pendingTags);
    pendingTags = 0;
    // Slot folders may have come or gone: the title's hint follows them.
    RefreshFolderTitle();
  }
}
