// SDL key events become PC BIOS key codes here, and only here.
//
// Printable characters come from SDL's text input, so the user's keyboard
// layout decides what a key types; only the number row gives the digits
// printed on it on every layout (AZERTY types "&" there), so that the slot
// keys need no Shift. Keys without a character give 0 and then their PC scan
// code, as the BIOS does.
#include <cstdint>

#include "platform/backend.h"
#include "platform/cp437_from_unicode.h"
#include "platform/pc_keys.h"
#include "platform/sdl/sdl_backend.h"

namespace {

enum class Gives : std::uint8_t {
  kScanCode,   // only as Alt with it, or through a character E0h it types
  kExtended,   // 0 and the scan code
  kKeypad,     // as kExtended, but a digit through text input while NumLock is on and Shift is not held
};

struct PcKey {
  SDL_Scancode scancode;
  std::uint8_t pcScan;
  Gives gives;
};

// Every key that has a PC scan code, by its place on the keyboard.
constexpr PcKey kPcKeys[] = {
    {SDL_SCANCODE_UP, pc::kUp, Gives::kExtended},
    {SDL_SCANCODE_DOWN, pc::kDown, Gives::kExtended},
    {SDL_SCANCODE_LEFT, pc::kLeft, Gives::kExtended},
    {SDL_SCANCODE_RIGHT, pc::kRight, Gives::kExtended},
    {SDL_SCANCODE_PAGEUP, pc::kPageUp, Gives::kExtended},
    {SDL_SCANCODE_PAGEDOWN, pc::kPageDown, Gives::kExtended},
    {SDL_SCANCODE_HOME, pc::kHome, Gives::kExtended},
    {SDL_SCANCODE_END, pc::kEnd, Gives::kExtended},
    {SDL_SCANCODE_INSERT, pc::kInsert, Gives::kExtended},
    {SDL_SCANCODE_DELETE, pc::kDelete, Gives::kExtended},
    {SDL_SCANCODE_F1, pc::kF1, Gives::kExtended},
    {SDL_SCANCODE_F2, pc::kF2, Gives::kExtended},
    {SDL_SCANCODE_F3, pc::kF3, Gives::kExtended},
    {SDL_SCANCODE_F4, pc::kF4, Gives::kExtended},
    {SDL_SCANCODE_F5, pc::kF5, Gives::kExtended},
    {SDL_SCANCODE_F6, pc::kF6, Gives::kExtended},
    {SDL_SCANCODE_F7, pc::kF7, Gives::kExtended},
    {SDL_SCANCODE_F8, pc::kF8, Gives::kExtended},
    {SDL_SCANCODE_F9, pc::kF9, Gives::kExtended},
    {SDL_SCANCODE_F10, pc::kF10, Gives::kExtended},
    {SDL_SCANCODE_F11, pc::kF11, Gives::kExtended},
    {SDL_SCANCODE_F12, pc::kF12, Gives::kExtended},
    {SDL_SCANCODE_KP_8, pc::kUp, Gives::kKeypad},
    {SDL_SCANCODE_KP_2, pc::kDown, Gives::kKeypad},
    {SDL_SCANCODE_KP_4, pc::kLeft, Gives::kKeypad},
    {SDL_SCANCODE_KP_6, pc::kRight, Gives::kKeypad},
    {SDL_SCANCODE_KP_9, pc::kPageUp, Gives::kKeypad},
    {SDL_SCANCODE_KP_3, pc::kPageDown, Gives::kKeypad},
    {SDL_SCANCODE_KP_7, pc::kHome, Gives::kKeypad},
    {SDL_SCANCODE_KP_1, pc::kEnd, Gives::kKeypad},
    {SDL_SCANCODE_KP_0, pc::kInsert, Gives::kKeypad},
    {SDL_SCANCODE_KP_PERIOD, pc::kDelete, Gives::kKeypad},
    {SDL_SCANCODE_1, pc::kScanDigit1 + 0, Gives::kScanCode},
    {SDL_SCANCODE_2, pc::kScanDigit1 + 1, Gives::kScanCode},
    {SDL_SCANCODE_3, pc::kScanDigit1 + 2, Gives::kScanCode},
    {SDL_SCANCODE_4, pc::kScanDigit1 + 3, Gives::kScanCode},
    {SDL_SCANCODE_5, pc::kScanDigit1 + 4, Gives::kScanCode},
    {SDL_SCANCODE_6, pc::kScanDigit1 + 5, Gives::kScanCode},
    {SDL_SCANCODE_7, pc::kScanDigit1 + 6, Gives::kScanCode},
    {SDL_SCANCODE_8, pc::kScanDigit1 + 7, Gives::kScanCode},
    {SDL_SCANCODE_9, pc::kScanDigit1 + 8, Gives::kScanCode},
    {SDL_SCANCODE_0, pc::kScanDigit0, Gives::kScanCode},
    {SDL_SCANCODE_MINUS, pc::kScanMinus, Gives::kScanCode},
    {SDL_SCANCODE_EQUALS, pc::kScanEquals, Gives::kScanCode},
    {SDL_SCANCODE_Q, pc::kScanQ + 0, Gives::kScanCode},
    {SDL_SCANCODE_W, pc::kScanQ + 1, Gives::kScanCode},
    {SDL_SCANCODE_E, pc::kScanQ + 2, Gives::kScanCode},
    {SDL_SCANCODE_R, pc::kScanQ + 3, Gives::kScanCode},
    {SDL_SCANCODE_T, pc::kScanQ + 4, Gives::kScanCode},
    {SDL_SCANCODE_Y, pc::kScanQ + 5, Gives::kScanCode},
    {SDL_SCANCODE_U, pc::kScanQ + 6, Gives::kScanCode},
    {SDL_SCANCODE_I, pc::kScanQ + 7, Gives::kScanCode},
    {SDL_SCANCODE_O, pc::kScanQ + 8, Gives::kScanCode},
    {SDL_SCANCODE_P, pc::kScanQ + 9, Gives::kScanCode},
    {SDL_SCANCODE_LEFTBRACKET, pc::kScanLeftBracket, Gives::kScanCode},
    {SDL_SCANCODE_RIGHTBRACKET, pc::kScanRightBracket, Gives::kScanCode},
    {SDL_SCANCODE_A, pc::kScanA + 0, Gives::kScanCode},
    {SDL_SCANCODE_S, pc::kScanA + 1, Gives::kScanCode},
    {SDL_SCANCODE_D, pc::kScanA + 2, Gives::kScanCode},
    {SDL_SCANCODE_F, pc::kScanA + 3, Gives::kScanCode},
    {SDL_SCANCODE_G, pc::kScanA + 4, Gives::kScanCode},
    {SDL_SCANCODE_H, pc::kScanA + 5, Gives::kScanCode},
    {SDL_SCANCODE_J, pc::kScanA + 6, Gives::kScanCode},
    {SDL_SCANCODE_K, pc::kScanA + 7, Gives::kScanCode},
    {SDL_SCANCODE_L, pc::kScanA + 8, Gives::kScanCode},
    {SDL_SCANCODE_SEMICOLON, pc::kScanSemicolon, Gives::kScanCode},
    {SDL_SCANCODE_APOSTROPHE, pc::kScanApostrophe, Gives::kScanCode},
    {SDL_SCANCODE_GRAVE, pc::kScanGrave, Gives::kScanCode},
    {SDL_SCANCODE_BACKSLASH, pc::kScanBackslash, Gives::kScanCode},
    {SDL_SCANCODE_Z, pc::kScanZ + 0, Gives::kScanCode},
    {SDL_SCANCODE_X, pc::kScanZ + 1, Gives::kScanCode},
    {SDL_SCANCODE_C, pc::kScanZ + 2, Gives::kScanCode},
    {SDL_SCANCODE_V, pc::kScanZ + 3, Gives::kScanCode},
    {SDL_SCANCODE_B, pc::kScanZ + 4, Gives::kScanCode},
    {SDL_SCANCODE_N, pc::kScanZ + 5, Gives::kScanCode},
    {SDL_SCANCODE_M, pc::kScanZ + 6, Gives::kScanCode},
    {SDL_SCANCODE_COMMA, pc::kScanComma, Gives::kScanCode},
    {SDL_SCANCODE_PERIOD, pc::kScanPeriod, Gives::kScanCode},
    {SDL_SCANCODE_SLASH, pc::kScanSlash, Gives::kScanCode},
    {SDL_SCANCODE_SPACE, pc::kScanSpace, Gives::kScanCode},
    {SDL_SCANCODE_NONUSBACKSLASH, pc::kScanNonUsBackslash, Gives::kScanCode},
};

struct CharacterKey {
  SDL_Keycode key;
  std::uint8_t code;
};

// Keys whose character code SDL's text input does not deliver.
constexpr CharacterKey kCharacterKeys[] = {
    {SDLK_ESCAPE, pc::kEscape},       {SDLK_RETURN, pc::kEnter}, {SDLK_KP_ENTER, pc::kEnter},
    {SDLK_BACKSPACE, pc::kBackspace}, {SDLK_TAB, pc::kTab},
};

// Scan code of the last key pressed, for a character E0h that it types.
std::uint8_t lastPcScan;
// The text that follows a key already taken: Ctrl or Alt with a letter, or
// a digit of the number row.
bool swallowText;

const PcKey* FindPcKey(SDL_Scancode scancode) {
  for (const PcKey& key : kPcKeys)
    if (key.scancode == scancode) return &key;
  return nullptr;
}

}  // namespace

void OnKeyDown(const SDL_Keysym& keysym) {
  const Uint16 mods = keysym.mod;
  swallowText = false;
  EndTitleNotice();
  if (keysym.scancode == SDL_SCANCODE_PRINTSCREEN) {
    SaveScreenshot();
    return;
  }
  if ((keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER) && (mods & KMOD_ALT)) {
    ToggleFullscreen();
    return;
  }
  const PcKey* pcKey = FindPcKey(keysym.scancode);
  lastPcScan = pcKey && pcKey->gives == Gives::kScanCode ? pcKey->pcScan : 0;
  const bool numberRow = keysym.scancode >= SDL_SCANCODE_1 && keysym.scancode <= SDL_SCANCODE_0;
  if (numberRow && !(mods & (KMOD_CTRL | KMOD_ALT))) {
    // SDL numbers the row 1 to 9 and then 0, as it lies on the keyboard.
    const int digit = keysym.scancode == SDL_SCANCODE_0 ? 0 : 1 + (keysym.scancode - SDL_SCANCODE_1);
    PushKey(static_cast<std::uint8_t>('0' + digit));
    swallowText = true;  // what the layout types there, a pending dead key included
    return;
  }
  for (const CharacterKey& key : kCharacterKeys) {
    if (key.key == keysym.sym) {
      PushKey(key.code);
      return;
    }
  }
  if (pcKey && pcKey->gives != Gives::kScanCode) {
    // With NumLock on the keypad types digits, through text input.
    if (pcKey->gives == Gives::kKeypad && (mods & KMOD_NUM) && !(mods & KMOD_SHIFT)) return;
    PushExtendedKey(pcKey->pcScan);
    return;
  }
  const bool letter = keysym.sym >= SDLK_a && keysym.sym <= SDLK_z;
  if (!letter) return;
  if ((mods & KMOD_CTRL) && !(mods & KMOD_ALT)) {
    PushKey(static_cast<std::uint8_t>(keysym.sym - SDLK_a + 1));
    swallowText = true;
  } else if ((mods & KMOD_LALT) && !(mods & KMOD_CTRL) && lastPcScan != 0) {
    // Right Alt is left alone: on many layouts it is AltGr and types characters.
    PushExtendedKey(lastPcScan);
    swallowText = true;
  }
}

namespace {

// Decodes one UTF-8 sequence; false at the end or on a malformed one.
bool NextCharacter(const char*& text, std::uint32_t& character) {
  const auto lead = static_cast<unsigned char>(*text);
  if (lead == 0) return false;
  int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0) return false;
  character = extra == 0 ? lead : lead & (0x3F >> extra);
  ++text;
  for (; extra > 0; --extra, ++text) {
    const auto next = static_cast<unsigned char>(*text);
    if ((next & 0xC0) != 0x80) return false;
    character = character << 6 | (next & 0x3F);
  }
  return true;
}

}  // namespace

void OnTextInput(const char* text) {
  if (swallowText) {
    swallowText = false;
    return;
  }
  std::uint32_t character;
  while (NextCharacter(text, character)) {
    const int code = Cp437FromUnicode(character);
    if (code < 0) continue;  // not in the PC character set
    if (code == pc::kAlpha)
      PushExtendedKey(lastPcScan);
    else
      PushKey(static_cast<std::uint8_t>(code));
  }
}

void ForgetHeldKeys() {
  // The key-up of a held Alt goes to the other window.
  SDL_SetModState(static_cast<SDL_Keymod>(SDL_GetModState() & (KMOD_NUM | KMOD_CAPS)));
  swallowText = false;
}
