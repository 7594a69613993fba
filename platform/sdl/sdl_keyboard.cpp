// SDL's key events handed to the shared key translation: the key's place
// (SDL's scancodes are the USB usages), the modifiers, what the layout types
// on the key unshifted, and the text input that follows.
#include "platform/shared/key_translation.h"
#include "platform/sdl/sdl_backend.h"

namespace {

// What the layout types on the key without modifiers. SDL names the
// number row by its digits on every layout, so there the X server's keymap
// tells; without it the key counts as one that types no digit.
char32_t Unshifted(const SDL_KeyboardEvent& event, const PcKey* key) {
  if (key && key->kind == PcKey::Kind::kNumberRow)
    return UnshiftedOnX11(SDL_GetWindowFromID(event.windowID), key->scanCode);
  const SDL_Keycode sym = event.keysym.sym;
  return sym & SDLK_SCANCODE_MASK ? 0 : static_cast<char32_t>(sym);
}

// Whether the key just pressed types text: SDL queues its text input right
// behind the key press, before any other key's event.
bool TypesText() {
  SDL_Event next[4];
  const int count = SDL_PeepEvents(next, 4, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
  for (int i = 0; i < count; ++i) {
    if (next[i].type == SDL_TEXTINPUT) return true;
    if (next[i].type == SDL_KEYDOWN || next[i].type == SDL_KEYUP) return false;
  }
  return false;
}

}  // namespace

void OnKeyDown(const SDL_KeyboardEvent& event) {
  const Uint16 mods = event.keysym.mod;
  KeysHeld held;
  held.shift = mods & KMOD_SHIFT;
  held.ctrl = mods & KMOD_CTRL;
  held.alt = mods & KMOD_LALT;
  held.altGr = mods & (KMOD_RALT | KMOD_MODE);  // many layouts make right Alt AltGr; SDL does not tell which
  const PcKey* key = PcKeyAtUsage(event.keysym.scancode);
  // SDL's NumLock follows the presses it sees and can differ from the X
  // server's: the keypad typing its digit says whether it types.
  held.keypadTypes = key && key->kind == PcKey::Kind::kKeypad && TypesText();
  TranslateKeyDown(key, held, Unshifted(event, key));
}

void OnTextInput(const char* text) { TypeText(text); }

void ForgetHeldKeys() {
  // The key-up of a held Alt goes to the other window.
  SDL_SetModState(static_cast<SDL_Keymod>(SDL_GetModState() & (KMOD_NUM | KMOD_CAPS)));
}
