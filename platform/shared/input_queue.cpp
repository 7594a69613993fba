// The one queue between the backends and the viewer: key bytes, clicks and
// file changes, in the order they happened.
#include "platform/backend.h"
#include "platform/pc_keys.h"

namespace {

// One key press gives at most a few entries; a full queue drops the newest.
constexpr unsigned kCapacity = 64;
InputEvent queue[kCapacity]{};
unsigned head, tail;

void Push(const InputEvent& event) {
  if (tail - head < kCapacity) queue[tail++ % kCapacity] = event;
}

}  // namespace

void PushKey(std::uint8_t code) { Push({InputEvent::kKey, code, 0, 0, 0}); }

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
  // stay after it.
  if (head != tail) {
    InputEvent& newest = queue[(tail - 1) % kCapacity];
    if (newest.kind == InputEvent::kFilesChanged) {
      newest.tags |= tags;
      if (written != kNothingWritten) newest.written = written;
      return;
    }
  }
  Push({InputEvent::kFilesChanged, 0, 0, 0, tags, written});
}

bool InputWaiting() { return head != tail; }

void PushRestart() { Push({InputEvent::kRestart, 0, 0, 0, 0}); }

void ClearInput() { head = tail = 0; }

InputEvent TakeInput() { return queue[head++ % kCapacity]; }
