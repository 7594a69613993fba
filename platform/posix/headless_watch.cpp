/*
 * Runs on the calling thread: poll sleeps until a stop signal, an inotify event or the end of the
 * quiet time, then new changes go into the debounce and those due are pushed out. HoldStopSignals
 * has to come first, or a stop signal takes its default action instead of waiting in the signalfd.
 */
#include "platform/posix/headless_watch.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "platform/backend.h"
#include "platform/window/debounce.h"
#include "platform/posix/file_watch.h"

namespace {

// Monotonic, so setting the system's clock neither shortens nor stretches the quiet time.
std::uint64_t Milliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

sigset_t StopSignals() {
  sigset_t stops;
  sigemptyset(&stops);
  for (const int stop : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, stop);
  return stops;
}

}  // namespace

void HoldStopSignals() {
  const sigset_t stops = StopSignals();
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
}

void WatchSavesUntilStopped() {
  const sigset_t stops = StopSignals();
  const int stopFd = signalfd(-1, &stops, SFD_CLOEXEC);
  // Watched under their slot numbers, as the viewer does.
  for (unsigned slot = 1; slot <= 10; ++slot) {
    char name[32];
    std::snprintf(name, sizeof name, "GAME_%u\\TALMERK.DAT", slot);
    WatchSlotFile(name, slot);
  }
  for (;;) {
    // Built anew each round; while nothing is watched the second descriptor is -1, which poll
    // skips.
    pollfd wait[2] = {{stopFd, POLLIN, 0}, {FileChangesDescriptor(), POLLIN, 0}};
    if (poll(wait, 2, ChangesDueIn(Milliseconds())) < 0 && errno != EINTR) break;
    if (wait[0].revents) break;
    if (wait[1].revents) HoldChanges(TakeFileChanges(), Milliseconds());
    PushDueChanges(Milliseconds());
    ClearInput();  // no viewer takes them
  }
  if (stopFd >= 0) close(stopFd);
  DropFileWatches();
}
