// The one queue between the backends and the viewer: key bytes, clicks and
// file changes, in the order they happened.
#include "platform/backend.h"
#include "platform/pc_keys.h"

namespace {

// One key press gives at most a few entries; a full queue drops the newest.
constexpr unsigned kCapacity = 64;
InputEvent queue[kCapacity];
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

void PushFilesChanged(std::uint16_t tags) {
  // A burst of changes the viewer has not taken yet becomes one event.
  for (unsigned i = head; i != tail; ++i) {
    InputEvent& waiting = queue[i % kCapacity];
    if (waiting.kind == InputEvent::kFilesChanged) {
      waiting.tags |= tags;
      return;
    }
  }
  Push({InputEvent::kFilesChanged, 0, 0, 0, tags});
}

bool InputWaiting() { return head != tail; }

void PushRestart() { Push({InputEvent::kRestart, 0, 0, 0, 0}); }

void ClearInput() { head = tail = 0; }

InputEvent TakeInput() { return queue[head++ % kCapacity]; }
