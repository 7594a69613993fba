// The one queue between the backends and the viewer: key bytes, clicks and
// file changes, in the order they happened.
#include "platform/backend.h"
#include "platform/pc_keys.h"

namespace {

// One key press gives at most a few entries; a full queue drops the newest
// key presses and clicks, never ESC or a save.
constexpr unsigned kCapacity = 64;
InputEvent queue[kCapacity]{};
unsigned head, tail;

InputEvent& At(unsigned index) { return queue[index % kCapacity]; }

bool Full() { return tail - head == kCapacity; }

void Push(const InputEvent& event) {
  if (!Full()) At(tail++) = event;
}

bool IsKey(unsigned index, std::uint8_t code) { return At(index).kind == InputEvent::kKey && At(index).key == code; }

// Room for ESC or a save: the newest key press or click goes, an extended
// key's scan code with its 0. Not the oldest entry, whose 0 the viewer may
// have taken already.
bool DropNewestUserEvent() {
  for (unsigned at = tail; at-- > head + 1;) {
    if (At(at).kind != InputEvent::kKey && At(at).kind != InputEvent::kClick) continue;
    const unsigned first = At(at).kind == InputEvent::kKey && IsKey(at - 1, pc::kExtended) ? at - 1 : at;
    for (unsigned from = at + 1; from < tail; ++from) At(first + from - at - 1) = At(from);
    tail -= at - first + 1;
    return true;
  }
  return false;
}

InputEvent* NewestChanges() {
  for (unsigned at = tail; at-- > head;)
    if (At(at).kind == InputEvent::kFilesChanged) return &At(at);
  return nullptr;
}

}  // namespace

void PushKey(std::uint8_t code) {
  // A closed window and a signal come as ESC too: leaving is never lost.
  if (code == pc::kEscape && Full()) DropNewestUserEvent();
  Push({InputEvent::kKey, code, 0, 0, 0});
}

void PushExtendedKey(std::uint8_t scanCode) {
  // Both bytes or neither: a 0 must never stand alone.
  if (tail - head > kCapacity - 2) return;
  PushKey(pc::kExtended);
  PushKey(scanCode);
}

void PushClick(int x, int y) {
  Push({InputEvent::kClick, 0, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0});
}

void PushFilesChanged(std::uint16_t tags, std::uint8_t written) {
  // Changes the viewer has not taken yet join the event before them, unless
  // something the user did came between: a save followed after a key must
  // stay after it. In a full queue with nothing of the user's to drop they
  // join the newest changes queued.
  InputEvent* joined = head != tail && At(tail - 1).kind == InputEvent::kFilesChanged ? &At(tail - 1) : nullptr;
  if (!joined && Full() && !DropNewestUserEvent()) joined = NewestChanges();
  if (joined) {
    joined->tags |= tags;
    if (written != kNothingWritten) joined->written = written;
    return;
  }
  Push({InputEvent::kFilesChanged, 0, 0, 0, tags, written});
}

bool InputWaiting() { return head != tail; }

bool EscapeWaiting() {
  // A wait runs inside a step that a whole key began, so the queue starts
  // with a key's first byte.
  bool scanCodeNext = false;
  for (unsigned at = head; at != tail; ++at) {
    if (At(at).kind != InputEvent::kKey) continue;
    if (scanCodeNext) {
      scanCodeNext = false;
      continue;
    }
    if (At(at).key == pc::kEscape) return true;
    scanCodeNext = At(at).key == pc::kExtended;
  }
  return false;
}

void PushRestart() { Push({InputEvent::kRestart, 0, 0, 0, 0}); }

void ClearInput() { head = tail = 0; }

InputEvent TakeInput() { return At(head++); }
