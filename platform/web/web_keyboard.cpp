// The page's keydown events handed to the shared key translation: the key's
// place (event.code), the modifiers, and what the layout types there
// (event.key), which the browser tells with the key-down itself.
#include <emscripten/html5.h>

#include "platform/key_translation.h"
#include "platform/web/web_backend.h"

namespace {

// Keys the browser has shortcuts for (with Ctrl or Alt, and the function
// keys: reload, full screen) keep them; the others do nothing more in the
// page (no scrolling, no focus moving on Tab).
bool BrowserKeepsKey(const EmscriptenKeyboardEvent& event, const PcKey* key) {
  return event.ctrlKey || event.altKey || (key && event.code[0] == 'F');
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
  if (event->metaKey) return EM_FALSE;  // the system's and the browser's own shortcuts
  const PcKey* key = PcKeyAtCode(event->code);
  // event.key is a name such as "Shift" or "Dead" for a key that types nothing.
  char32_t typed = 0;
  const bool types = SingleCharacter(event->key, typed);
  KeysHeld held;
  held.shift = event->shiftKey;
  held.ctrl = event->ctrlKey;
  // The browser does not tell left from right Alt; AltGr comes as Ctrl and
  // Alt on Windows and as neither elsewhere.
  held.alt = event->altKey;
  // Nor does it tell NumLock: the keypad typing its character says.
  held.keypadTypes = types;
  // With Shift held event.key is what the key types shifted.
  const char32_t unshifted = held.shift ? UnshiftedFromShifted(key, typed) : typed;
  bool gave = TranslateKeyDown(key, held, unshifted);
  if (types) gave = TypeCharacter(typed) || gave;
  if (!gave) return EM_FALSE;
  HandOverInput();
  return BrowserKeepsKey(*event, key) ? EM_FALSE : EM_TRUE;
}

}  // namespace

void ListenToKeyboard() { emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKeyDown); }
