#pragma once
// A game writes a save in several writes: the changes of a burst are held
// back and reach the viewer as one files-changed event once the burst is
// over. Times are milliseconds of the backend's steady clock; the backend
// wakes at the due time by its own means.
#include <cstdint>

#include "platform/screen.h"

// What a watcher found changed since it last looked.
struct FileChanges {
  std::uint16_t tags;     // every file that changed
  std::uint16_t writing;  // of those, the ones still open to their writer: no close came after their last write
  std::uint8_t written = kNothingWritten;  // the tag of the file written last
};

// Changes found at time now. A burst is over 25 ms after its last change
// when every writer has closed its file, else after 60 ms of quiet.
void HoldChanges(const FileChanges& changes, std::uint64_t now);
// Milliseconds from now until the held changes are due; -1 when none are
// held.
int ChangesDueIn(std::uint64_t now);
// Once they are due: the held changes as one event, and the folder title
// brought up to date (slot folders may have come or gone).
void PushDueChanges(std::uint64_t now);
// For a read of the file of this tag that began to wait at since: how long
// it waits on from now, until the change held for the file is due, a second
// at most; -1 when it waits no more. A wait that reaches its limit gives up
// on the file.
int WaitBeforeReading(unsigned tag, std::uint64_t since, std::uint64_t now);
// A file whose writer (or holder) outlasted a wait is read as it stands, and
// later reads of it do not wait again until its burst of changes is over.
void GiveUpWaiting(unsigned tag);
bool GaveUpWaiting(unsigned tag);
// Watches dropped: nothing is held any more.
void ForgetHeldChanges();
// Another reader of the files (a server in its own thread) told, in the
// watching thread, of every change to what is held: the files of a burst
// not yet over, and those of a burst that ended now.
using HeldChangesListener = void (*)(std::uint16_t held, std::uint16_t ended);
void ListenToHeldChanges(HeldChangesListener listener);
