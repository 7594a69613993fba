// The page's keydown events become PC BIOS key codes here, and only here.
//
// The browser names each key by its place on the keyboard (event.code) and
// by what the layout types there (event.key). Keys without a character give
// 0 and then their PC scan code, as the BIOS does.
#include <emscripten/html5.h>

#include <cstdint>
#include <cstring>

#include "platform/backend.h"
#include "platform/cp437_from_unicode.h"
#include "platform/pc_keys.h"
#include "platform/web/web_backend.h"

namespace {

enum class Gives : std::uint8_t {
  kCharacter,  // the code of the entry: keys whose event.key is a name, not a character
  kExtended,   // 0 and the scan code
  kKeypad,     // as kExtended, but the digit it types while NumLock is on
  kDigit,      // the number row: its digit on every layout, unless Ctrl or Alt is held
  kScanCode,   // only as Alt with it, or through a character E0h it types
};

struct PcKey {
  const char* code;  // event.code
  std::uint8_t pc;   // character code for kCharacter, else the PC scan code
  Gives gives;
};

// Every key that has a PC code, by its place on the keyboard.
constexpr PcKey kPcKeys[] = {
    {"Escape", pc::kEscape, Gives::kCharacter},
    {"Enter", pc::kEnter, Gives::kCharacter},
    {"NumpadEnter", pc::kEnter, Gives::kCharacter},
    {"Backspace", pc::kBackspace, Gives::kCharacter},
    {"Tab", pc::kTab, Gives::kCharacter},
    {"ArrowUp", pc::kUp, Gives::kExtended},
    {"ArrowDown", pc::kDown, Gives::kExtended},
    {"ArrowLeft", pc::kLeft, Gives::kExtended},
    {"ArrowRight", pc::kRight, Gives::kExtended},
    {"PageUp", pc::kPageUp, Gives::kExtended},
    {"PageDown", pc::kPageDown, Gives::kExtended},
    {"Home", pc::kHome, Gives::kExtended},
    {"End", pc::kEnd, Gives::kExtended},
    {"Insert", pc::kInsert, Gives::kExtended},
    {"Delete", pc::kDelete, Gives::kExtended},
    {"F1", pc::kF1, Gives::kExtended},
    {"F2", pc::kF2, Gives::kExtended},
    {"F3", pc::kF3, Gives::kExtended},
    {"F4", pc::kF4, Gives::kExtended},
    {"F5", pc::kF5, Gives::kExtended},
    {"F6", pc::kF6, Gives::kExtended},
    {"F7", pc::kF7, Gives::kExtended},
    {"F8", pc::kF8, Gives::kExtended},
    {"F9", pc::kF9, Gives::kExtended},
    {"F10", pc::kF10, Gives::kExtended},
    {"F11", pc::kF11, Gives::kExtended},
    {"F12", pc::kF12, Gives::kExtended},
    {"Numpad8", pc::kUp, Gives::kKeypad},
    {"Numpad2", pc::kDown, Gives::kKeypad},
    {"Numpad4", pc::kLeft, Gives::kKeypad},
    {"Numpad6", pc::kRight, Gives::kKeypad},
    {"Numpad9", pc::kPageUp, Gives::kKeypad},
    {"Numpad3", pc::kPageDown, Gives::kKeypad},
    {"Numpad7", pc::kHome, Gives::kKeypad},
    {"Numpad1", pc::kEnd, Gives::kKeypad},
    {"Numpad0", pc::kInsert, Gives::kKeypad},
    {"NumpadDecimal", pc::kDelete, Gives::kKeypad},
    {"Digit1", pc::kScanDigit1 + 0, Gives::kDigit},
    {"Digit2", pc::kScanDigit1 + 1, Gives::kDigit},
    {"Digit3", pc::kScanDigit1 + 2, Gives::kDigit},
    {"Digit4", pc::kScanDigit1 + 3, Gives::kDigit},
    {"Digit5", pc::kScanDigit1 + 4, Gives::kDigit},
    {"Digit6", pc::kScanDigit1 + 5, Gives::kDigit},
    {"Digit7", pc::kScanDigit1 + 6, Gives::kDigit},
    {"Digit8", pc::kScanDigit1 + 7, Gives::kDigit},
    {"Digit9", pc::kScanDigit1 + 8, Gives::kDigit},
    {"Digit0", pc::kScanDigit0, Gives::kDigit},
    {"Minus", pc::kScanMinus, Gives::kScanCode},
    {"Equal", pc::kScanEquals, Gives::kScanCode},
    {"KeyQ", pc::kScanQ + 0, Gives::kScanCode},
    {"KeyW", pc::kScanQ + 1, Gives::kScanCode},
    {"KeyE", pc::kScanQ + 2, Gives::kScanCode},
    {"KeyR", pc::kScanQ + 3, Gives::kScanCode},
    {"KeyT", pc::kScanQ + 4, Gives::kScanCode},
    {"KeyY", pc::kScanQ + 5, Gives::kScanCode},
    {"KeyU", pc::kScanQ + 6, Gives::kScanCode},
    {"KeyI", pc::kScanQ + 7, Gives::kScanCode},
    {"KeyO", pc::kScanQ + 8, Gives::kScanCode},
    {"KeyP", pc::kScanQ + 9, Gives::kScanCode},
    {"BracketLeft", pc::kScanLeftBracket, Gives::kScanCode},
    {"BracketRight", pc::kScanRightBracket, Gives::kScanCode},
    {"KeyA", pc::kScanA + 0, Gives::kScanCode},
    {"KeyS", pc::kScanA + 1, Gives::kScanCode},
    {"KeyD", pc::kScanA + 2, Gives::kScanCode},
    {"KeyF", pc::kScanA + 3, Gives::kScanCode},
    {"KeyG", pc::kScanA + 4, Gives::kScanCode},
    {"KeyH", pc::kScanA + 5, Gives::kScanCode},
    {"KeyJ", pc::kScanA + 6, Gives::kScanCode},
    {"KeyK", pc::kScanA + 7, Gives::kScanCode},
    {"KeyL", pc::kScanA + 8, Gives::kScanCode},
    {"Semicolon", pc::kScanSemicolon, Gives::kScanCode},
    {"Quote", pc::kScanApostrophe, Gives::kScanCode},
    {"Backquote", pc::kScanGrave, Gives::kScanCode},
    {"Backslash", pc::kScanBackslash, Gives::kScanCode},
    {"KeyZ", pc::kScanZ + 0, Gives::kScanCode},
    {"KeyX", pc::kScanZ + 1, Gives::kScanCode},
    {"KeyC", pc::kScanZ + 2, Gives::kScanCode},
    {"KeyV", pc::kScanZ + 3, Gives::kScanCode},
    {"KeyB", pc::kScanZ + 4, Gives::kScanCode},
    {"KeyN", pc::kScanZ + 5, Gives::kScanCode},
    {"KeyM", pc::kScanZ + 6, Gives::kScanCode},
    {"Comma", pc::kScanComma, Gives::kScanCode},
    {"Period", pc::kScanPeriod, Gives::kScanCode},
    {"Slash", pc::kScanSlash, Gives::kScanCode},
    {"Space", pc::kScanSpace, Gives::kScanCode},
    {"IntlBackslash", pc::kScanNonUsBackslash, Gives::kScanCode},
};

const PcKey* FindPcKey(const char* code) {
  for (const PcKey& key : kPcKeys)
    if (std::strcmp(key.code, code) == 0) return &key;
  return nullptr;
}

// The one character event.key holds, from its UTF-8; false for a key name
// such as "Shift" or "Dead".
bool SingleCharacter(const char* text, std::uint32_t& character) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || std::strlen(text) != static_cast<std::size_t>(length)) return false;
  character = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return false;
    character = character << 6 | (next & 0x3F);
  }
  return true;
}

// True when the key gave the viewer something.
bool TranslateKey(const EmscriptenKeyboardEvent& event) {
  const PcKey* pcKey = FindPcKey(event.code);
  std::uint32_t character = 0;
  const bool typesCharacter = SingleCharacter(event.key, character);
  const bool ctrl = event.ctrlKey && !event.altKey;
  // Ctrl with Alt is AltGr on some systems: it types characters.
  const bool alt = event.altKey && !event.ctrlKey;
  if (pcKey && pcKey->gives == Gives::kCharacter) {
    PushKey(pcKey->pc);
    return true;
  }
  if (pcKey && (pcKey->gives == Gives::kExtended || (pcKey->gives == Gives::kKeypad && !typesCharacter))) {
    PushExtendedKey(pcKey->pc);
    return true;
  }
  if (event.metaKey) return false;  // the system's and the browser's own shortcuts
  if (pcKey && pcKey->gives == Gives::kDigit && !event.ctrlKey && !event.altKey) {
    PushKey(static_cast<std::uint8_t>(event.code[std::strlen(event.code) - 1]));
    return true;
  }
  const bool letter = typesCharacter && ((character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z'));
  const bool scanKey = pcKey && (pcKey->gives == Gives::kScanCode || pcKey->gives == Gives::kDigit);
  if (ctrl) {
    if (!letter) return false;
    PushKey(static_cast<std::uint8_t>((character | 0x20) - 'a' + 1));
    return true;
  }
  if (alt) {
    if (!letter || !scanKey) return false;
    PushExtendedKey(pcKey->pc);
    return true;
  }
  if (!typesCharacter) return false;
  const int code = Cp437FromUnicode(character);
  if (code < 0) return false;  // not in the PC character set
  if (code == pc::kAlpha)
    PushExtendedKey(scanKey ? pcKey->pc : 0);
  else
    PushKey(static_cast<std::uint8_t>(code));
  return true;
}

// Keys the browser has shortcuts for (with Ctrl, Alt or Meta, and the
// function keys: reload, full screen) keep them; the others do nothing more
// in the page (no scrolling, no focus moving on Tab).
bool BrowserKeepsKey(const EmscriptenKeyboardEvent& event) {
  const PcKey* pcKey = FindPcKey(event.code);
  const bool functionKey = pcKey && pcKey->gives == Gives::kExtended && event.code[0] == 'F';
  return event.ctrlKey || event.altKey || event.metaKey || functionKey;
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
  if (!TranslateKey(*event)) return EM_FALSE;
  HandOverInput();
  return BrowserKeepsKey(*event) ? EM_FALSE : EM_TRUE;
}

}  // namespace

void ListenToKeyboard() { emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKeyDown); }
