#include "platform/window/debounce.h"

#include <algorithm>
#include <cstdio>

#include "platform/backend.h"
#include "platform/window/window_title.h"

namespace {

// A writer that closes its file has finished; what follows within this time
// joins the same burst (a game saving several slots).
constexpr std::uint64_t kAfterCloseMilliseconds = 25;
// A writer that keeps its file open, or a system that reports no close, has
// finished once it has been quiet this long.
constexpr std::uint64_t kQuietMilliseconds = 60;
// A read waits no longer for a writer that goes on and on.
constexpr std::uint64_t kLongestWriteMilliseconds = 1000;

std::uint16_t heldTags;
std::uint16_t heldWriting;
std::uint8_t writtenLast = kNothingWritten;
std::uint64_t dueAt;
std::uint16_t gaveUpTags;
HeldChangesListener listener;

void Tell(std::uint16_t ended) {
  if (listener) listener(heldTags, ended);
}

void Forget() {
  heldTags = heldWriting = 0;
  writtenLast = kNothingWritten;
}

}  // namespace

void HoldChanges(const FileChanges& changes, std::uint64_t now) {
  if (!changes.tags) return;
  heldTags |= changes.tags;
  heldWriting = static_cast<std::uint16_t>((heldWriting & ~changes.tags) | changes.writing);
  if (changes.written != kNothingWritten) writtenLast = changes.written;
  dueAt = now + (heldWriting ? kQuietMilliseconds : kAfterCloseMilliseconds);
  Tell(0);
}

int ChangesDueIn(std::uint64_t now) {
  if (!heldTags) return -1;
  return now >= dueAt ? 0 : static_cast<int>(dueAt - now);
}

void PushDueChanges(std::uint64_t now) {
  if (!heldTags || now < dueAt) return;
  const std::uint16_t ended = heldTags;
  PushFilesChanged(heldTags, writtenLast);
  Forget();
  RefreshFolderTitle();
  Tell(ended);
}

int WaitBeforeReading(unsigned tag, std::uint64_t since, std::uint64_t now) {
  if (tag >= 16 || !((heldTags >> tag) & 1) || GaveUpWaiting(tag)) return -1;
  const std::uint64_t end = since + kLongestWriteMilliseconds;
  if (now >= end) {
    GiveUpWaiting(tag);
    return -1;
  }
  return static_cast<int>(std::min(end, dueAt) - std::min(now, dueAt));
}

void GiveUpWaiting(unsigned tag) {
  if (tag >= 16) return;
  gaveUpTags = static_cast<std::uint16_t>(gaveUpTags | 1u << tag);
  // For whoever started the program from a terminal: once for each such
  // file, as no read waits for it again.
  std::fputs("talmerk: a save is still being written after the wait for it: it is read as it stands\n", stderr);
}

bool GaveUpWaiting(unsigned tag) { return tag < 16 && ((gaveUpTags >> tag) & 1); }

void ForgetHeldChanges() {
  Forget();
  gaveUpTags = 0;
  Tell(0);
}

void ListenToHeldChanges(HeldChangesListener newListener) { listener = newListener; }
