/*
 * Turns key events into the byte stream of the input queue. A backend looks up the key's table
 * entry by scan code, USB usage or browser code and passes it with the modifiers to
 * TranslateKeyDown, which either pushes the key's own code or leaves the key to the characters
 * that follow through TypeCharacter or TypeText. The two steps share lastScanCode and dropText,
 * which each TranslateKeyDown sets anew, so a key's characters must arrive after its own press and
 * before the next one.
 */
#include "platform/shared/key_translation.h"

#include <cstring>

#include "platform/backend.h"
#include "platform/shared/cp437_from_unicode.h"
#include "platform/pc_keys.h"
#include "platform/shared/utf8.h"

namespace {

using Kind = PcKey::Kind;

// Scan code in the high byte, character in the low one: Character(0x07, 0x1E) is 071Eh.
constexpr std::uint16_t Character(std::uint8_t scanCode, std::uint8_t character) {
  return static_cast<std::uint16_t>(scanCode << 8 | character);
}
// The low byte 0 is what makes Push send the two-byte form.
constexpr std::uint16_t Extended(std::uint8_t scanCode) { return Character(scanCode, 0); }

// The code given is separate from the scan code, so a key's place and what it pushes need not be
// equal. Gives reads only plain for this kind.
constexpr PcKey Fixed(std::uint8_t scanCode, bool grey, std::uint16_t usage, const char* code, std::uint8_t gives) {
  return {scanCode, grey, usage, code, Kind::kFixed, Extended(gives), Extended(gives), Extended(gives)};
}
constexpr PcKey Keypad(std::uint8_t scanCode, std::uint16_t usage, const char* code) {
  return {scanCode, false, usage, code, Kind::kKeypad, Extended(scanCode), Extended(scanCode), Extended(scanCode)};
}
constexpr PcKey Control(std::uint8_t scanCode, bool grey, std::uint16_t usage, const char* code, std::uint16_t plain,
                        std::uint16_t withCtrl, std::uint16_t withAlt) {
  return {scanCode, grey, usage, code, Kind::kControl, plain, withCtrl, withAlt};
}
// With Alt 0 and its own scan code; with Ctrl a letter gives its control
// code, by the layout's letter.
constexpr PcKey Layout(std::uint8_t scanCode, std::uint16_t usage, const char* code, std::uint16_t withCtrl = 0) {
  // plain stays 0 because Gives answers kTyped for this kind and does not read it.
  return {scanCode, false, usage, code, Kind::kLayout, 0, withCtrl, Extended(scanCode)};
}
// Alt with the number row gives 78h to 83h.
constexpr PcKey NumberRow(std::uint8_t scanCode, std::uint16_t usage, const char* code, char digit,
                          std::uint16_t withCtrl = 0) {
  // Digit1 to Digit0 have scan codes 02h to 0Bh, so Alt gives 78h to 81h; Minus and Equal, written
  // out in the table, carry on with 82h and 83h.
  return {scanCode, false, usage, code, Kind::kNumberRow, Character(scanCode, static_cast<std::uint8_t>(digit)),
          withCtrl, Extended(static_cast<std::uint8_t>(scanCode - pc::kScanDigit1 + 0x78))};
}

// Every key the PC has a code for, by its place, with what the BIOS gives
// for it plain, with Ctrl and with Alt. Shift changes only what the layout
// types.
constexpr PcKey kPcKeys[] = {
    Control(0x01, false, 41, "Escape", Character(0x01, pc::kEscape), Character(0x01, pc::kEscape), Extended(0x01)),
    NumberRow(0x02, 30, "Digit1", '1'),
    NumberRow(0x03, 31, "Digit2", '2', Extended(0x03)),
    NumberRow(0x04, 32, "Digit3", '3'),
    NumberRow(0x05, 33, "Digit4", '4'),
    NumberRow(0x06, 34, "Digit5", '5'),
    NumberRow(0x07, 35, "Digit6", '6', Character(0x07, 0x1E)),
    NumberRow(0x08, 36, "Digit7", '7'),
    NumberRow(0x09, 37, "Digit8", '8'),
    NumberRow(0x0A, 38, "Digit9", '9'),
    NumberRow(0x0B, 39, "Digit0", '0'),
    {pc::kScanMinus, false, 45, "Minus", Kind::kLayout, 0, Character(pc::kScanMinus, 0x1F), Extended(0x82)},
    {pc::kScanEquals, false, 46, "Equal", Kind::kLayout, 0, 0, Extended(0x83)},
    Control(0x0E, false, 42, "Backspace", Character(0x0E, pc::kBackspace), Character(0x0E, 0x7F), Extended(0x0E)),
    Control(0x0F, false, 43, "Tab", Character(0x0F, pc::kTab), Extended(0x94), Extended(0xA5)),
    Layout(0x10, 20, "KeyQ"),
    Layout(0x11, 26, "KeyW"),
    Layout(0x12, 8, "KeyE"),
    Layout(0x13, 21, "KeyR"),
    Layout(0x14, 23, "KeyT"),
    Layout(0x15, 28, "KeyY"),
    Layout(0x16, 24, "KeyU"),
    Layout(0x17, 12, "KeyI"),
    Layout(0x18, 18, "KeyO"),
    Layout(0x19, 19, "KeyP"),
    Layout(pc::kScanLeftBracket, 47, "BracketLeft", Character(pc::kScanLeftBracket, 0x1B)),
    Layout(pc::kScanRightBracket, 48, "BracketRight", Character(pc::kScanRightBracket, 0x1D)),
    Control(0x1C, false, 40, "Enter", Character(0x1C, pc::kEnter), Character(0x1C, 0x0A), Extended(0x1C)),
    Layout(0x1E, 4, "KeyA"),
    Layout(0x1F, 22, "KeyS"),
    Layout(0x20, 7, "KeyD"),
    Layout(0x21, 9, "KeyF"),
    Layout(0x22, 10, "KeyG"),
    Layout(0x23, 11, "KeyH"),
    Layout(0x24, 13, "KeyJ"),
    Layout(0x25, 14, "KeyK"),
    Layout(0x26, 15, "KeyL"),
    Layout(pc::kScanSemicolon, 51, "Semicolon"),
    Layout(pc::kScanApostrophe, 52, "Quote"),
    Layout(pc::kScanGrave, 53, "Backquote"),
    Layout(pc::kScanBackslash, 49, "Backslash", Character(pc::kScanBackslash, 0x1C)),
    Layout(0x2C, 29, "KeyZ"),
    Layout(0x2D, 27, "KeyX"),
    Layout(0x2E, 6, "KeyC"),
    Layout(0x2F, 25, "KeyV"),
    Layout(0x30, 5, "KeyB"),
    Layout(0x31, 17, "KeyN"),
    Layout(0x32, 16, "KeyM"),
    Layout(pc::kScanComma, 54, "Comma"),
    Layout(pc::kScanPeriod, 55, "Period"),
    Layout(pc::kScanSlash, 56, "Slash"),
    {pc::kScanSpace, false, 44, "Space", Kind::kLayout, 0, Character(pc::kScanSpace, pc::kSpace),
     Character(pc::kScanSpace, pc::kSpace)},
    Fixed(0x3B, false, 58, "F1", pc::kF1),
    Fixed(0x3C, false, 59, "F2", pc::kF2),
    Fixed(0x3D, false, 60, "F3", pc::kF3),
    Fixed(0x3E, false, 61, "F4", pc::kF4),
    Fixed(0x3F, false, 62, "F5", pc::kF5),
    Fixed(0x40, false, 63, "F6", pc::kF6),
    Fixed(0x41, false, 64, "F7", pc::kF7),
    Fixed(0x42, false, 65, "F8", pc::kF8),
    Fixed(0x43, false, 66, "F9", pc::kF9),
    Fixed(0x44, false, 67, "F10", pc::kF10),
    Keypad(pc::kHome, 95, "Numpad7"),
    Keypad(pc::kUp, 96, "Numpad8"),
    Keypad(pc::kPageUp, 97, "Numpad9"),
    Keypad(pc::kLeft, 92, "Numpad4"),
    Keypad(pc::kRight, 94, "Numpad6"),
    Keypad(pc::kEnd, 89, "Numpad1"),
    Keypad(pc::kDown, 90, "Numpad2"),
    Keypad(pc::kPageDown, 91, "Numpad3"),
    Keypad(pc::kInsert, 98, "Numpad0"),
    Keypad(pc::kDelete, 99, "NumpadDecimal"),
    // The extra key of European keyboards, beside the left Shift.
    {pc::kScanNonUsBackslash, false, 100, "IntlBackslash", Kind::kLayout, 0, 0, 0},
    Fixed(0x57, false, 68, "F11", pc::kF11),
    Fixed(0x58, false, 69, "F12", pc::kF12),
    Control(0x1C, true, 88, "NumpadEnter", Character(0xE0, pc::kEnter), Character(0xE0, 0x0A), Extended(0xA6)),
    Fixed(pc::kHome, true, 74, "Home", pc::kHome),
    Fixed(pc::kUp, true, 82, "ArrowUp", pc::kUp),
    Fixed(pc::kPageUp, true, 75, "PageUp", pc::kPageUp),
    Fixed(pc::kLeft, true, 80, "ArrowLeft", pc::kLeft),
    Fixed(pc::kRight, true, 79, "ArrowRight", pc::kRight),
    Fixed(pc::kEnd, true, 77, "End", pc::kEnd),
    Fixed(pc::kDown, true, 81, "ArrowDown", pc::kDown),
    Fixed(pc::kPageDown, true, 78, "PageDown", pc::kPageDown),
    Fixed(pc::kInsert, true, 73, "Insert", pc::kInsert),
    Fixed(pc::kDelete, true, 76, "Delete", pc::kDelete),
};

// What a key gives when the layout's character decides, from the text that
// follows its key press.
constexpr std::uint16_t kTyped = 0xFFFF;

// Scan code of the last key pressed in the main block, for a character E0h
// that it types.
std::uint8_t lastScanCode;
// The characters of a key that gave its own code, or nothing, are not typed.
bool dropText;

// ASCII letters only: with Ctrl, a key on which the layout has an accented letter falls back to
// its withCtrl.
bool Letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool Digit(char32_t c) { return c >= '0' && c <= '9'; }

// Three kinds of answer: 0 for nothing at all, kTyped to wait for the layout's characters, or else
// the word to push.
std::uint16_t Gives(const PcKey* key, const KeysHeld& held, char32_t unshifted) {
  // AltGr, and Ctrl with Alt, which is how Windows sends AltGr, type characters.
  const bool typing = held.altGr || (held.ctrl && held.alt);
  // When the modifiers mean typing, neither counts as held below, so Ctrl and Alt with a letter
  // key reach kTyped instead of a control code.
  const bool ctrl = held.ctrl && !typing;
  const bool alt = held.alt && !typing;
  // A key without an entry has no Ctrl or Alt code to give, so with either held it gives nothing.
  if (!key) return ctrl || alt ? 0 : kTyped;
  switch (key->kind) {
    case Kind::kFixed:
      return key->plain;
    case Kind::kKeypad:
      return held.keypadTypes ? kTyped : key->plain;
    case Kind::kControl:
      // ctrl and alt are not both true here, since the two held together count as typing; Esc with
      // AltGr therefore gives plain.
      return ctrl ? key->withCtrl : alt ? key->withAlt : key->plain;
    case Kind::kLayout:
    case Kind::kNumberRow:
      // The layout's letter decides, not the key's place: where KeyY types z, Ctrl gives 7Ah - 61h
      // + 1 = 1Ah. Setting bit 20h makes Z count the same.
      if (ctrl)
        return Letter(unshifted) ? Character(key->scanCode, static_cast<std::uint8_t>((unshifted | 0x20) - 'a' + 1))
                                 : key->withCtrl;
      if (alt) return key->withAlt;
      // Where the layout has other characters on the number row (AZERTY),
      // it still selects the slots, with or without Shift.
      if (key->kind == Kind::kNumberRow && !typing && !Digit(unshifted)) return key->plain;
      return kTyped;
  }
  return 0;
}

// With a character the scan code is not sent: 071Eh queues just 1Eh, while 7800h queues 0 and 78h.
void Push(std::uint16_t word) {
  const auto character = static_cast<std::uint8_t>(word);
  if (character == 0)
    PushExtendedKey(static_cast<std::uint8_t>(word >> 8));
  else
    PushKey(character);
}

// Decodes one UTF-8 sequence; false at the end or on a malformed one.
bool NextCharacter(const char*& text, char32_t& character) {
  // The view made from text ends at the NUL, so a sequence cut short there is refused. On failure
  // the length is 0 and text stays where it is.
  const std::size_t length = DecodeUtf8(text, character);
  text += length;
  return length > 0;
}

}  // namespace

// The scan code alone is ambiguous: Enter and NumpadEnter are both 1Ch and differ only in grey.
const PcKey* PcKeyAtScanCode(std::uint8_t scanCode, bool grey) {
  for (const PcKey& key : kPcKeys)
    if (key.scanCode == scanCode && key.grey == grey) return &key;
  return nullptr;
}

const PcKey* PcKeyAtUsage(unsigned usage) {
  for (const PcKey& key : kPcKeys)
    if (key.usage == usage) return &key;
  return nullptr;
}

const PcKey* PcKeyAtCode(const char* code) {
  for (const PcKey& key : kPcKeys)
    if (std::strcmp(key.code, code) == 0) return &key;
  return nullptr;
}

bool TranslateKeyDown(const PcKey* key, const KeysHeld& held, char32_t unshifted) {
  const bool mainBlock = key && (key->kind == Kind::kLayout || key->kind == Kind::kNumberRow);
  // Keys outside the main block clear it, so an earlier key's scan code is not paired with a later
  // character.
  lastScanCode = mainBlock ? key->scanCode : 0;
  const std::uint16_t gives = Gives(key, held, unshifted);
  // Also true for a result of 0. On AZERTY the key Digit1 pushes 1 here, and the & that the layout
  // types next must not follow it into the queue.
  dropText = gives != kTyped;
  // False does not mean the key is finished: after kTyped its characters are still to come.
  if (gives == 0 || gives == kTyped) return false;
  Push(gives);
  return true;
}

bool TypeCharacter(char32_t character) {
  if (dropText) return false;
  const int code = Cp437FromUnicode(character);
  if (code < 0) return false;
  // An ordinary character needs no scan code, as Push ignores the high byte then. The one equal to
  // kAlpha goes as 0 and the scan code of the key that typed it.
  Push(code == pc::kAlpha ? Extended(lastScanCode) : static_cast<std::uint16_t>(code));
  return true;
}

bool TypeText(const char* utf8) {
  bool typed = false;
  // TypeCharacter stands before the || so that it runs for each character; the other way round,
  // typing would stop after the first one accepted.
  for (char32_t character; NextCharacter(utf8, character);) typed = TypeCharacter(character) || typed;
  return typed;
}

bool SingleCharacter(const char* utf8, char32_t& character) {
  // NextCharacter has moved utf8 past the first character, so a NUL there proves it was the only
  // one. For "ab" the result is false, yet character already holds a.
  return NextCharacter(utf8, character) && *utf8 == '\0';
}

char32_t UnshiftedFromShifted(const PcKey* key, char32_t typedWithShift) {
  if (!key || key->kind != Kind::kNumberRow) return typedWithShift;
  // Shift typing 1 means no digit unshifted, and the 0 makes Gives push the key's digit. Shift
  // typing ! on Digit1 returns 1, so the layout's own characters are used.
  return Digit(typedWithShift) ? 0 : static_cast<char32_t>(key->plain & 0xFF);
}
