// Windows key messages become PC BIOS key codes here, and only here.
//
// Characters come from WM_CHAR, so the user's keyboard layout decides what a
// key types. Keys without a character give 0 and then their PC scan code, as
// the BIOS does; Windows hands the key's PC scan code over with each key
// message, which gives Alt with a letter and the number row by the key's
// place.
#include <windows.h>

#include "platform/backend.h"
#include "platform/cp437_from_unicode.h"
#include "platform/pc_keys.h"
#include "platform/win32/win32_backend.h"

namespace {

struct PcKey {
  WPARAM virtualKey;
  std::uint8_t pcScan;
};

// The keys that give 0 and a scan code. With NumLock off the keypad sends
// the same virtual keys as the grey ones; with it on, its digits come as
// characters, and Shift makes them move again, as on the PC.
constexpr PcKey kPcKeys[] = {
    {VK_UP, pc::kUp},         {VK_DOWN, pc::kDown},     {VK_LEFT, pc::kLeft},     {VK_RIGHT, pc::kRight},
    {VK_PRIOR, pc::kPageUp},  {VK_NEXT, pc::kPageDown}, {VK_HOME, pc::kHome},     {VK_END, pc::kEnd},
    {VK_INSERT, pc::kInsert}, {VK_DELETE, pc::kDelete}, {VK_F1, pc::kF1},         {VK_F2, pc::kF2},
    {VK_F3, pc::kF3},         {VK_F4, pc::kF4},         {VK_F5, pc::kF5},         {VK_F6, pc::kF6},
    {VK_F7, pc::kF7},         {VK_F8, pc::kF8},         {VK_F9, pc::kF9},         {VK_F10, pc::kF10},
    {VK_F11, pc::kF11},       {VK_F12, pc::kF12},
};

// Scan code of the last key pressed, for a character E0h that it types.
std::uint8_t lastPcScan;

std::uint8_t PcScanOf(LPARAM lParam) { return static_cast<std::uint8_t>(lParam >> 16); }
bool Extended(LPARAM lParam) { return (lParam >> 24) & 1; }
bool Held(int virtualKey) { return GetKeyState(virtualKey) < 0; }

// The digit of a number-row key, or 0 for any other key.
char NumberRowDigit(LPARAM lParam) {
  const std::uint8_t scan = PcScanOf(lParam);
  if (Extended(lParam) || scan < pc::kScanDigit1 || scan > pc::kScanDigit0) return 0;
  return scan == pc::kScanDigit0 ? '0' : static_cast<char>('1' + scan - pc::kScanDigit1);
}

bool OnKeyDown(UINT message, WPARAM virtualKey, LPARAM lParam) {
  EndTitleNotice();
  const bool alt = (lParam >> 29) & 1;
  lastPcScan = Extended(lParam) ? 0 : PcScanOf(lParam);
  if (virtualKey == VK_RETURN && alt) {
    ToggleFullscreen();
    return true;
  }
  if (virtualKey == VK_F4 && alt) return false;  // the system makes it a WM_CLOSE
  for (const PcKey& key : kPcKeys) {
    if (key.virtualKey == virtualKey) {
      PushExtendedKey(key.pcScan);
      return true;
    }
  }
  if (const char digit = NumberRowDigit(lParam); digit && !alt && !Held(VK_CONTROL)) {
    PushKey(static_cast<std::uint8_t>(digit));
    return true;
  }
  // Right Alt is AltGr on many layouts and comes as Ctrl with Alt: it types.
  if (message == WM_SYSKEYDOWN && alt && !Held(VK_CONTROL) && virtualKey >= 'A' && virtualKey <= 'Z') {
    PushExtendedKey(lastPcScan);
    return true;
  }
  return message == WM_SYSKEYDOWN;  // no menu to open with Alt or F10
}

void OnCharacter(WPARAM character) {
  // Control codes (Ctrl with a letter, Enter, Tab, Backspace, ESC) are the
  // PC's own.
  if (character < 0x20 || character == 0x7F) {
    PushKey(static_cast<std::uint8_t>(character));
    return;
  }
  const int code = Cp437FromUnicode(static_cast<std::uint32_t>(character));
  if (code < 0) return;  // not in the PC character set
  if (code == pc::kAlpha)
    PushExtendedKey(lastPcScan);
  else
    PushKey(static_cast<std::uint8_t>(code));
}

}  // namespace

bool TakesNoCharacter(const MSG& message) {
  // The number row gives its digit whatever the layout types there, and a
  // dead key before it must not swallow it.
  return message.message == WM_KEYDOWN && NumberRowDigit(message.lParam) && !Held(VK_MENU) &&
         !Held(VK_CONTROL);
}

bool OnKeyMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return OnKeyDown(message, wParam, lParam);
    case WM_CHAR:
      OnCharacter(wParam);
      return true;
    case WM_SYSCHAR:
      return wParam != ' ';  // Alt+Space opens the window menu
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // PrintScreen comes only as a key-up: the system takes its key-down.
      if (wParam == VK_SNAPSHOT) SaveScreenshot();
      return message == WM_SYSKEYUP || wParam == VK_SNAPSHOT;
    default:
      return false;
  }
}
