// From the X server's keyboard what SDL's key events do not tell: the
// layout's characters, and which keys were down before the window had them.
#include <SDL_syswm.h>
#include <X11/XKBlib.h>

#include <utility>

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

namespace {

// By X keycode: the keys down when the window was made or got the keyboard,
// until they are let go. They were pressed for another window (ESC held
// while this one opens): neither their press nor its repeats count.
bool heldBefore[256];
// The key event, and then the text, that SDL makes of such a key's press.
bool passKey = false, passText = false;

void NoteKeysDown(Display* display) {
  char down[32];
  XQueryKeymap(display, down);
  for (int code = 0; code < 256; ++code) heldBefore[code] = down[code / 8] & (1 << (code % 8));
}

}  // namespace

void WatchKeysHeldBefore(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // A key held down then repeats as presses alone, with no releases between.
  XkbSetDetectableAutoRepeat(info.info.x11.display, True, nullptr);
  NoteKeysDown(info.info.x11.display);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool PassOver(const SDL_Event& event) {
  switch (event.type) {
    case SDL_SYSWMEVENT: {
      if (event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
      // SDL is told of each X event before it makes its own of it.
      const XEvent& x11 = event.syswm.msg->msg.x11.event;
      if (x11.type == FocusIn) NoteKeysDown(x11.xfocus.display);
      if (x11.type == KeyPress) passKey = heldBefore[x11.xkey.keycode];
      if (x11.type == KeyRelease) heldBefore[x11.xkey.keycode] = false;
      return false;
    }
    case SDL_KEYDOWN:
      passText = passKey;
      passKey = false;
      return passText;
    case SDL_TEXTINPUT:
      return std::exchange(passText, false);
    default:
      return false;
  }
}
