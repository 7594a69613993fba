// The file watch in the SDL window: a thread sleeps on the watcher's
// descriptor and only wakes SDL's event wait; the main thread takes the
// changes, which the viewer hears of once their burst is over.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/window/debounce.h"
#include "platform/posix/file_watch.h"
#include "platform/sdl/sdl_backend.h"

namespace {

int stopFd = -1;      // tells the thread to end
int readDoneFd = -1;  // the main thread has taken what was there
// SDL's thread, not std::thread: a program ended by exit() with the watch
// running (Xlib does that when the display goes away) must not abort.
SDL_Thread* waker;
Uint32 wakeEventType = static_cast<Uint32>(-1);

void WaitReadable(pollfd* fds, nfds_t count) {
  while (poll(fds, count, -1) < 0 && errno == EINTR) {
  }
}

// Sleeps until the watcher has something, wakes the SDL wait, and sleeps
// again only once the main thread has taken it (the descriptor stays
// readable till then).
int Wake(void* descriptor) {
  const int changesFd = static_cast<int>(reinterpret_cast<std::intptr_t>(descriptor));
  for (;;) {
    pollfd changes[2] = {{changesFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    WaitReadable(changes, 2);
    if (changes[1].revents) return 0;
    SDL_Event event{};
    event.type = wakeEventType;
    if (SDL_PushEvent(&event) != 1) {
      // SDL's queue is full: try again a little later.
      pollfd stop{stopFd, POLLIN, 0};
      if (poll(&stop, 1, 100) > 0) return 0;
      continue;
    }
    pollfd done[2] = {{readDoneFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    WaitReadable(done, 2);
    if (done[1].revents) return 0;
    eventfd_t ignored;
    eventfd_read(readDoneFd, &ignored);
  }
}

bool StartWaking() {
  if (waker) return true;
  if (wakeEventType == static_cast<Uint32>(-1)) wakeEventType = SDL_RegisterEvents(1);
  if (wakeEventType == static_cast<Uint32>(-1)) return false;
  stopFd = eventfd(0, EFD_CLOEXEC);
  readDoneFd = eventfd(0, EFD_CLOEXEC);
  if (stopFd < 0 || readDoneFd < 0) return false;
  waker = SDL_CreateThread(Wake, "talmerk-watch",
                           reinterpret_cast<void*>(static_cast<std::intptr_t>(FileChangesDescriptor())));
  return waker != nullptr;
}

}  // namespace

void WatchFile(std::span<const char> name, unsigned tag) {
  if (WatchSlotFile(name, tag) && !StartWaking()) DropWatches();
}

void DropWatches() {
  if (waker) {
    eventfd_write(stopFd, 1);
    SDL_WaitThread(waker, nullptr);
    waker = nullptr;
  }
  for (int* fd : {&stopFd, &readDoneFd}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  DropFileWatches();
  // A wakeup already queued belongs to the watches just dropped.
  if (wakeEventType != static_cast<Uint32>(-1)) SDL_FlushEvent(wakeEventType);
  ForgetHeldChanges();
}

bool IsWatchEvent(const SDL_Event& event) { return FileChangesDescriptor() >= 0 && event.type == wakeEventType; }

void TakeWatchChanges() { HoldChanges(TakeFileChanges(), SDL_GetTicks64()); }

void OnWatchEvent() {
  TakeWatchChanges();
  eventfd_write(readDoneFd, 1);
}
