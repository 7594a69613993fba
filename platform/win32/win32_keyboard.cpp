// Windows key messages handed to the shared key translation: the key's PC
// scan code from lParam, the modifiers, what the layout types on the key
// unshifted, and the characters of WM_CHAR that follow.
#include <windows.h>

#include "platform/shared/key_translation.h"
#include "platform/win32/win32_backend.h"

namespace {

bool Held(int virtualKey) { return GetKeyState(virtualKey) < 0; }

void OnKeyDown(WPARAM virtualKey, LPARAM lParam) {
  KeysHeld held;
  held.shift = Held(VK_SHIFT);
  held.ctrl = Held(VK_CONTROL);
  // Either Alt: a layout's AltGr comes as right Alt with Ctrl, which types.
  held.alt = Held(VK_MENU);
  // Windows has applied NumLock and Shift to the keypad already (lifting
  // Shift for a key that moves while NumLock is on): only a key that types
  // its digit comes as VK_NUMPAD0 to VK_NUMPAD9 or VK_DECIMAL.
  held.keypadTypes = (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) || virtualKey == VK_DECIMAL;
  const auto scanCode = static_cast<std::uint8_t>(lParam >> 16);
  const bool grey = (lParam >> 24) & 1;
  // The layout's character without modifiers; a dead key's has the top bit set.
  const UINT unshifted = MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_CHAR) & 0x7FFFFFFF;
  TranslateKeyDown(PcKeyAtScanCode(scanCode, grey), held, unshifted);
}

}  // namespace

bool OnKeyMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool alt = (lParam >> 29) & 1;
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the window and Alt+Space opens its menu, through the system.
      if (alt && (wParam == VK_F4 || wParam == VK_SPACE)) return false;
      OnKeyDown(wParam, lParam);
      return true;  // nor does Alt or F10 open a menu
    case WM_SYSCHAR:
      if (wParam == ' ') return false;
      [[fallthrough]];  // right Alt types on a layout without AltGr
    case WM_CHAR:
      TypeCharacter(static_cast<char32_t>(wParam));
      return true;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return message == WM_SYSKEYUP;
    default:
      return false;
  }
}
