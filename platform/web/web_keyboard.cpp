// The page's keydown events handed to the shared key translation: the key's
// place (event.code), the modifiers, and what the layout types there
// (event.key), which the browser tells with the key-down itself.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include "platform/shared/key_translation.h"
#include "platform/web/web_backend.h"

namespace {

// event.code and event.key of the key going down, as UTF-8; longer names
// than any the browser gives are cut.
constexpr int kNameSize = 32;
char keyCode[kNameSize];
char keyTyped[kNameSize];

enum Modifier { kShift = 1, kCtrl = 2, kAlt = 4 };

// Keys the browser has shortcuts for (with Ctrl or Alt, and the function
// keys: reload, full screen) keep them; the others do nothing more in the
// page (no scrolling, no focus moving on Tab).
bool BrowserKeepsKey(int modifiers, const PcKey* key) { return (modifiers & (kCtrl | kAlt)) || (key && keyCode[0] == 'F'); }

}  // namespace

// The system's and the browser's own shortcuts (with Meta) stay theirs.
EM_JS(void, ListenToKeys, (char* code, char* typed, int size), {
  const put = (text, at) => {
    const length = new TextEncoder().encodeInto(text, HEAPU8.subarray(at, at + size - 1)).written;
    HEAPU8[at + length] = 0;
  };
  addEventListener('keydown', (event) => {
    if (event.metaKey) return;
    put(event.code, code);
    put(event.key, typed);
    if (_TalmerkKeyDown(event.shiftKey | (event.ctrlKey << 1) | (event.altKey << 2))) event.preventDefault();
  }, true);
});

void ListenToKeyboard() { ListenToKeys(keyCode, keyTyped, kNameSize); }

// True when the page is to do nothing more with the key.
extern "C" EMSCRIPTEN_KEEPALIVE bool TalmerkKeyDown(int modifiers) {
  const PcKey* key = PcKeyAtCode(keyCode);
  // event.key is a name such as "Shift" or "Dead" for a key that types nothing.
  char32_t typed = 0;
  const bool types = SingleCharacter(keyTyped, typed);
  KeysHeld held;
  held.shift = modifiers & kShift;
  held.ctrl = modifiers & kCtrl;
  // The browser does not tell left from right Alt; AltGr comes as Ctrl and
  // Alt on Windows and as neither elsewhere.
  held.alt = modifiers & kAlt;
  // Nor does it tell NumLock: the keypad typing its character says.
  held.keypadTypes = types;
  // With Shift held event.key is what the key types shifted.
  const char32_t unshifted = held.shift ? UnshiftedFromShifted(key, typed) : typed;
  bool gave = TranslateKeyDown(key, held, unshifted);
  if (types) gave = TypeCharacter(typed) || gave;
  if (!gave) return false;
  HandOverInput();
  return !BrowserKeepsKey(modifiers, key);
}
