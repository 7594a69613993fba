// A window manager tells the size of its frame only for a mapped window,
// unless asked beforehand; the window is fitted to the desktop before it is
// shown.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "platform/sdl/sdl_backend.h"

void RequestFrameExtents(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = info.info.x11.window;
  request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &request);
  XFlush(display);
}
