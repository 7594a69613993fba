// The layout's characters from the X server's keymap, where SDL's keycodes
// do not tell them.
#include <SDL_syswm.h>
#include <X11/XKBlib.h>

#include "platform/sdl/sdl_backend.h"

char32_t UnshiftedOnX11(SDL_Window* window, std::uint8_t pcScanCode) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  Display* display = info.info.x11.display;
  XkbStateRec state;
  if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return 0;
  // X numbers a key as Linux does plus 8, and Linux numbers the main block
  // by the PC's scan codes.
  const KeySym symbol = XkbKeycodeToKeysym(display, static_cast<KeyCode>(pcScanCode + 8), state.group, 0);
  // Latin-1 keysyms are their characters; the other characters are
  // 1000000h plus their Unicode.
  if ((symbol >= 0x20 && symbol <= 0x7E) || (symbol >= 0xA0 && symbol <= 0xFF)) return static_cast<char32_t>(symbol);
  if (symbol >= 0x1000100 && symbol <= 0x110FFFF) return static_cast<char32_t>(symbol - 0x1000000);
  return 0;
}
