#pragma once
// A game writes a save in several writes: the changes of a burst are held
// back and reach the viewer as one files-changed event once the burst is
// over. Times are milliseconds of the backend's steady clock; the backend
// wakes at the due time by its own means.
#include <cstdint>

// Changes to the watched files of these tags, at time now.
void HoldChanges(std::uint16_t tags, std::uint64_t now);
// Milliseconds from now until the held changes are due; -1 when none are
// held.
int ChangesDueIn(std::uint64_t now);
// Once they are due: the held changes as one event, and the folder title
// brought up to date (slot folders may have come or gone).
void PushDueChanges(std::uint64_t now);
// Watches dropped: nothing is held any more.
void ForgetHeldChanges();
