// The key translation of every backend: a key press, its modifiers, the
// layout's character on the key and the text it types, against the bytes
// the BIOS gives.
#include "platform/shared/key_translation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace {

constexpr KeysHeld kNone{};
constexpr KeysHeld kShift{.shift = true};
constexpr KeysHeld kCtrl{.ctrl = true};
constexpr KeysHeld kCtrlShift{.shift = true, .ctrl = true};
constexpr KeysHeld kAlt{.alt = true};
constexpr KeysHeld kAltShift{.shift = true, .alt = true};
constexpr KeysHeld kCtrlAlt{.ctrl = true, .alt = true};
constexpr KeysHeld kAltGr{.altGr = true};
constexpr KeysHeld kNumLock{.keypadTypes = true};
constexpr KeysHeld kNumLockOffShift{.shift = true, .keypadTypes = true};

struct Case {
  const char* what;
  std::uint8_t scanCode;
  bool grey;
  KeysHeld held;
  char32_t unshifted;
  const char* typed;  // the text the key types, UTF-8, after the key press
  std::vector<std::uint8_t> gives;
};

std::vector<std::uint8_t> Queued() {
  std::vector<std::uint8_t> bytes;
  while (InputWaiting()) bytes.push_back(TakeInput().key);
  return bytes;
}

std::vector<std::uint8_t> Press(const PcKey* key, const KeysHeld& held, char32_t unshifted, const char* typed) {
  ClearInput();
  TranslateKeyDown(key, held, unshifted);
  TypeText(typed);
  return Queued();
}

TEST(KeyTranslation, KeysGiveWhatThePcGives) {
  const Case cases[] = {
      // Keys without a character: 0 and the scan code, whatever is held.
      {"grey Up", 0x48, true, kNone, 0, "", {0x00, 0x48}},
      {"Shift+grey Up", 0x48, true, kShift, 0, "", {0x00, 0x48}},
      {"Ctrl+F1", 0x3B, false, kCtrl, 0, "", {0x00, 0x3B}},
      {"F11", 0x57, false, kNone, 0, "", {0x00, 0x85}},
      {"F12", 0x58, false, kNone, 0, "", {0x00, 0x86}},
      {"grey Delete", 0x53, true, kNumLock, 0, "", {0x00, 0x53}},
      // The keypad types its digit with NumLock on, unless Shift is held.
      {"keypad 8", 0x48, false, kNone, 0, "", {0x00, 0x48}},
      {"keypad 8, NumLock", 0x48, false, kNumLock, 0, "8", {0x38}},
      {"keypad 8, NumLock and Shift", 0x48, false, kShift, 0, "", {0x00, 0x48}},
      {"keypad 8, Shift without NumLock", 0x48, false, kNumLockOffShift, 0, "8", {0x38}},
      {"keypad 7, Shift", 0x47, false, kShift, 0, "7", {0x00, 0x47}},
      {"keypad point, NumLock, a comma layout", 0x53, false, kNumLock, 0, ",", {0x2C}},
      // Esc, Backspace, Tab and Enter, also as Windows follows them with a character.
      {"Esc", 0x01, false, kNone, 0, "\x1B", {0x1B}},
      {"Ctrl+Esc", 0x01, false, kCtrl, 0, "", {0x1B}},
      {"Alt+Esc", 0x01, false, kAlt, 0, "", {0x00, 0x01}},
      {"Backspace", 0x0E, false, kNone, 0, "\b", {0x08}},
      {"Ctrl+Backspace", 0x0E, false, kCtrl, 0, "\x7F", {0x7F}},
      {"Alt+Backspace", 0x0E, false, kAlt, 0, "", {0x00, 0x0E}},
      {"Tab", 0x0F, false, kNone, 0, "\t", {0x09}},
      {"Shift+Tab", 0x0F, false, kShift, 0, "\t", {0x09}},
      {"Ctrl+Tab", 0x0F, false, kCtrl, 0, "", {0x00, 0x94}},
      {"Enter", 0x1C, false, kNone, 0, "\r", {0x0D}},
      {"Ctrl+Enter", 0x1C, false, kCtrl, 0, "\n", {0x0A}},
      {"Alt+Enter", 0x1C, false, kAlt, 0, "", {0x00, 0x1C}},
      {"grey Enter", 0x1C, true, kNone, 0, "\r", {0x0D}},
      {"Alt+grey Enter", 0x1C, true, kAlt, 0, "", {0x00, 0xA6}},
      // The layout decides the character.
      {"a", 0x1E, false, kNone, 'a', "a", {0x61}},
      {"Shift+a", 0x1E, false, kShift, 'a', "A", {0x41}},
      {"German y, where z is in America", 0x2C, false, kNone, 'y', "y", {0x79}},
      {"German a umlaut", 0x28, false, kNone, U'ä', "ä", {0x84}},
      {"a dead key and e", 0x12, false, kNone, 'e', "ê", {0x88}},
      {"a character not in the PC's set", 0x12, false, kAltGr, 'e', "€", {}},
      {"space", 0x39, false, kNone, ' ', " ", {0x20}},
      // Character E0h: 0 and the scan code of its key.
      {"alpha", 0x35, false, kNone, '/', "α", {0x00, 0x35}},
      // Ctrl with a letter, by the layout's letter; with other keys as on the PC.
      {"Ctrl+a", 0x1E, false, kCtrl, 'a', "\x01", {0x01}},
      {"Ctrl+Shift+z", 0x2C, false, kCtrlShift, 'z', "", {0x1A}},
      {"German Ctrl+y, where z is in America", 0x2C, false, kCtrl, 'y', "", {0x19}},
      {"French Ctrl+q, where a is in America", 0x1E, false, kCtrl, 'q', "", {0x11}},
      {"Ctrl+[", 0x1A, false, kCtrl, '[', "\x1B", {0x1B}},
      {"Ctrl+\\", 0x2B, false, kCtrl, '\\', "", {0x1C}},
      {"Ctrl+]", 0x1B, false, kCtrl, ']', "", {0x1D}},
      {"Ctrl+6", 0x07, false, kCtrl, '6', "", {0x1E}},
      {"Ctrl+-", 0x0C, false, kCtrl, '-', "", {0x1F}},
      {"Ctrl+2", 0x03, false, kCtrl, '2', "", {0x00, 0x03}},
      {"Ctrl+Space", 0x39, false, kCtrl, ' ', " ", {0x20}},
      {"Ctrl+1, with the digit as text after it", 0x02, false, kCtrl, '1', "1", {}},
      {"Ctrl+;", 0x27, false, kCtrl, ';', ";", {}},
      // Left Alt: 0 and the key's Alt code, by its place.
      {"Alt+x", 0x2D, false, kAlt, 'x', "x", {0x00, 0x2D}},
      {"Alt+Shift+a", 0x1E, false, kAltShift, 'a', "A", {0x00, 0x1E}},
      {"French Alt+a, where q is in America", 0x10, false, kAlt, 'a', "a", {0x00, 0x10}},
      {"Alt+;", 0x27, false, kAlt, ';', ";", {0x00, 0x27}},
      {"Alt+1", 0x02, false, kAlt, '1', "1", {0x00, 0x78}},
      {"Alt+0", 0x0B, false, kAlt, '0', "0", {0x00, 0x81}},
      {"Alt+=", 0x0D, false, kAlt, '=', "=", {0x00, 0x83}},
      {"Alt+Space", 0x39, false, kAlt, ' ', " ", {0x20}},
      // AltGr, and Ctrl with Alt as Windows sends it, type the layout's characters.
      {"German AltGr+q", 0x10, false, kAltGr, 'q', "@", {0x40}},
      {"German AltGr+q on Windows", 0x10, false, kCtrlAlt, 'q', "@", {0x40}},
      {"French AltGr+0", 0x0B, false, kAltGr, U'à', "@", {0x40}},
      {"German AltGr+7 on Windows", 0x08, false, kCtrlAlt, '7', "{", {0x7B}},
      // The number row: what the layout types where it has the digit there...
      {"1", 0x02, false, kNone, '1', "1", {0x31}},
      {"Shift+1", 0x02, false, kShift, '1', "!", {0x21}},
      {"Shift+2", 0x03, false, kShift, '2', "@", {0x40}},
      {"Shift+0", 0x0B, false, kShift, '0', ")", {0x29}},
      {"German Shift+3", 0x04, false, kShift, '3', "§", {0x15}},
      // ... and the digit where it has none (AZERTY), with or without Shift.
      {"French 3", 0x04, false, kNone, '"', "\"", {0x33}},
      {"French Shift+3", 0x04, false, kShift, '"', "3", {0x33}},
      {"French 0", 0x0B, false, kNone, U'à', "à", {0x30}},
      {"French 5 after a dead key", 0x06, false, kNone, '(', "^(", {0x35}},
      {"a layout nobody could ask", 0x02, false, kShift, 0, "!", {0x31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PcKey* key = PcKeyAtScanCode(c.scanCode, c.grey);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(Press(key, c.held, c.unshifted, c.typed), c.gives);
  }
}

TEST(KeyTranslation, KeysThePcHasNoCodeForTypeWhatTheLayoutTypes) {
  EXPECT_EQ(PcKeyAtScanCode(0x35, true), nullptr);  // the keypad's /
  EXPECT_EQ(Press(nullptr, kNone, 0, "/"), std::vector<std::uint8_t>{0x2F});
  EXPECT_EQ(Press(nullptr, kNumLock, 0, "+"), std::vector<std::uint8_t>{0x2B});
  // With Ctrl or Alt they give nothing, the text some systems send included.
  EXPECT_EQ(Press(nullptr, kCtrl, 0, "/"), std::vector<std::uint8_t>{});
  EXPECT_EQ(Press(nullptr, kAlt, 0, "/"), std::vector<std::uint8_t>{});
}

TEST(KeyTranslation, TextIsDroppedOnlyUpToTheNextKeyPress) {
  ClearInput();
  EXPECT_TRUE(TranslateKeyDown(PcKeyAtScanCode(0x1E, false), kCtrl, 'a'));
  EXPECT_FALSE(TypeText("\x01"));
  EXPECT_FALSE(TranslateKeyDown(PcKeyAtUsage(225), kShift, 0));  // left Shift
  EXPECT_TRUE(TypeText("B"));
  EXPECT_EQ(Queued(), (std::vector<std::uint8_t>{0x01, 0x42}));
  // A malformed sequence ends the text: a broken one, an overlong form (of
  // 'A', of 's'), a surrogate, a value past U+10FFFF.
  for (const char* text : {"a\xC3(b", "a\xC1\x81", "a\xE0\x81\xB3", "a\xED\xA0\x80", "a\xF4\x90\x80\x80"}) {
    SCOPED_TRACE(testing::PrintToString(text));
    ClearInput();
    TranslateKeyDown(nullptr, kNone, 0);
    EXPECT_TRUE(TypeText(text));
    EXPECT_EQ(Queued(), std::vector<std::uint8_t>{0x61});
    char32_t single;
    EXPECT_FALSE(SingleCharacter(text + 1, single));
  }
}

TEST(KeyTranslation, EachSystemsNameOfAPlaceFindsTheSameKey) {
  struct Place {
    std::uint8_t scanCode;
    bool grey;
    unsigned usage;
    const char* code;
  } places[] = {
      {0x01, false, 41, "Escape"},        {0x02, false, 30, "Digit1"},     {0x0B, false, 39, "Digit0"},
      {0x10, false, 20, "KeyQ"},          {0x1C, false, 40, "Enter"},      {0x1C, true, 88, "NumpadEnter"},
      {0x2B, false, 49, "Backslash"},     {0x2C, false, 29, "KeyZ"},       {0x39, false, 44, "Space"},
      {0x48, false, 96, "Numpad8"},       {0x48, true, 82, "ArrowUp"},     {0x53, false, 99, "NumpadDecimal"},
      {0x56, false, 100, "IntlBackslash"}, {0x57, false, 68, "F11"},       {0x52, true, 73, "Insert"},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.code);
    const PcKey* key = PcKeyAtScanCode(place.scanCode, place.grey);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(PcKeyAtUsage(place.usage), key);
    EXPECT_EQ(PcKeyAtCode(place.code), key);
  }
  // And no two keys share a name.
  for (int grey = 0; grey < 2; ++grey)
    for (int scanCode = 0; scanCode < 256; ++scanCode)
      if (const PcKey* key = PcKeyAtScanCode(static_cast<std::uint8_t>(scanCode), grey)) {
        SCOPED_TRACE(key->code);
        EXPECT_EQ(PcKeyAtUsage(key->usage), key);
        EXPECT_EQ(PcKeyAtCode(key->code), key);
      }
  EXPECT_EQ(PcKeyAtUsage(225), nullptr);  // left Shift
  EXPECT_EQ(PcKeyAtCode("ShiftLeft"), nullptr);
}

TEST(KeyTranslation, TheBrowsersShiftedCharacterTellsTheNumberRowsLayout) {
  const PcKey* three = PcKeyAtCode("Digit3");
  EXPECT_EQ(UnshiftedFromShifted(three, '#'), U'3');  // American
  EXPECT_EQ(UnshiftedFromShifted(three, U'§'), U'3');  // German
  EXPECT_EQ(UnshiftedFromShifted(three, '3'), 0u);    // French
  EXPECT_EQ(UnshiftedFromShifted(PcKeyAtCode("KeyA"), 'A'), U'A');
  // So Shift with it gives what the layout types, or the digit.
  EXPECT_EQ(Press(three, kShift, UnshiftedFromShifted(three, '#'), "#"), std::vector<std::uint8_t>{0x23});
  EXPECT_EQ(Press(three, kShift, UnshiftedFromShifted(three, '3'), "3"), std::vector<std::uint8_t>{0x33});
}

TEST(KeyTranslation, SingleCharacterTellsACharacterFromAKeyName) {
  char32_t character = 0;
  EXPECT_TRUE(SingleCharacter("é", character));
  EXPECT_EQ(character, U'é');
  EXPECT_TRUE(SingleCharacter("€", character));
  EXPECT_EQ(character, U'€');
  EXPECT_FALSE(SingleCharacter("Shift", character));
  EXPECT_FALSE(SingleCharacter("", character));
  EXPECT_FALSE(SingleCharacter("\xC3", character));
}

}  // namespace
