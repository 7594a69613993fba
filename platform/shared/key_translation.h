#pragma once
// Key presses become the PC BIOS key stream here, for every backend.
//
// A backend finds the key by its place on the keyboard, under the name its
// system gives the place, and hands over what its event tells: the
// modifiers held, the character the layout types on the key without any,
// and the characters the key types. The bytes go into the input queue.
#include <cstdint>

struct PcKey {
  enum class Kind : std::uint8_t {
    kFixed,      // gives plain whatever the modifiers: the grey keys and the function keys
    kKeypad,     // as kFixed, but its digit where the system types one (NumLock, or Shift without it)
    kControl,    // Esc, Backspace, Tab, Enter: plain, or withCtrl or withAlt
    kLayout,     // the layout's character; with Ctrl a letter's control code or withCtrl, with Alt withAlt
    kNumberRow,  // as kLayout, but its digit (plain) where the layout types no digit on it unshifted
  };
  std::uint8_t scanCode;  // the key's place as the PC numbers it: its set-1 scan code
  bool grey;              // the scan code comes after E0h: a grey key beside the main block
  std::uint16_t usage;    // the place as USB numbers it (keyboard usage page), as SDL does
  const char* code;       // the place as the browser names it (KeyboardEvent.code)
  Kind kind;
  // What the key gives as the BIOS keyboard service words it: the character
  // in the low byte, the scan code in the high byte, which follows a 0 when
  // there is no character. 0 gives nothing.
  std::uint16_t plain, withCtrl, withAlt;
};

// The key at a place, or nullptr for a key the PC has no code for (its
// characters are still typed).
const PcKey* PcKeyAtScanCode(std::uint8_t scanCode, bool grey);
const PcKey* PcKeyAtUsage(unsigned usage);
const PcKey* PcKeyAtCode(const char* code);

struct KeysHeld {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;    // left Alt: with it a key gives its Alt code
  bool altGr = false;  // right Alt or AltGr: with it, as with Ctrl and Alt together, the layout types
  // The keypad key types its digit: NumLock is on, or off with Shift held.
  // Each system knows, from the character it types for the key.
  bool keypadTypes = false;
};

// A key went down. unshifted is the character the layout types on it
// without modifiers, 0 if none or unknown (which on the number row counts
// as no digit). The characters the key types follow through TypeCharacter
// or TypeText; those of a key that gave its code here, or nothing because
// of Ctrl or Alt, are dropped up to the next key press. True when bytes
// went into the queue.
bool TranslateKeyDown(const PcKey* key, const KeysHeld& held, char32_t unshifted);
// A character the layout typed; dropped when it has no code in the PC's
// character set.
bool TypeCharacter(char32_t character);
// The characters of UTF-8 text, up to the end or a malformed sequence.
bool TypeText(const char* utf8);

// The one character of UTF-8 text; false for no character or more than one.
bool SingleCharacter(const char* utf8, char32_t& character);

// For a system that tells only what a key types with the modifiers held:
// the character on the key unshifted, as far as TranslateKeyDown asks for
// it, from what it types with Shift. A digit typed with Shift on the number
// row means the layout has none there unshifted (AZERTY); anything else
// there, that it has the key's digit. Letters count in either case.
char32_t UnshiftedFromShifted(const PcKey* key, char32_t typedWithShift);
