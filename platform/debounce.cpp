/*
 * Gathers changed tags in one mask with one deadline, which each further change moves back.
 */
#include "platform/debounce.h"

#include "platform/backend.h"
#include "platform/window_title.h"

namespace {

// This long after its last change a save is taken as complete.
constexpr std::uint64_t kQuietMilliseconds = 200;

std::uint16_t heldTags;
std::uint64_t dueAt;

}  // namespace

void HoldChanges(std::uint16_t tags, std::uint64_t now) {
  if (!tags) return;
  heldTags |= tags;
  dueAt = now + kQuietMilliseconds;
}

int ChangesDueIn(std::uint64_t now) {
  if (!heldTags) return -1;
  // Changes held at 1000 and 1150 fall due at 1350, so at 1300 this gives 50.
  return now >= dueAt ? 0 : static_cast<int>(dueAt - now);
}

void PushDueChanges(std::uint64_t now) {
  if (!heldTags || now < dueAt) return;
  PushFilesChanged(heldTags);
  heldTags = 0;
  RefreshFolderTitle();
}

// dueAt can stay as it is, being read only while heldTags is nonzero.
void ForgetHeldChanges() { heldTags = 0; }
