// A window manager tells the size of its frame only for a mapped window,
// unless asked beforehand; the window is fitted to the desktop before it is
// shown. The answer, and any later frame, comes as a change of a property of
// the window, which SDL passes on only as a raw X event.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "platform/sdl/sdl_backend.h"

namespace {

// A window manager that follows the desktop conventions names its window on
// the root window; without one nobody answers.
bool WindowManagerRuns(Display* display) {
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  const bool runs = XGetWindowProperty(display, DefaultRootWindow(display),
                                       XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                                       AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
                    items == 1;
  if (data) XFree(data);
  return runs;
}

}  // namespace

bool RequestFrameExtents(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  if (!WindowManagerRuns(display)) return false;
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = info.info.x11.window;
  request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &request);
  XFlush(display);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return true;
}

bool IsFrameChange(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& x11 = event.syswm.msg->msg.x11.event;
  return x11.type == PropertyNotify &&
         x11.xproperty.atom == XInternAtom(x11.xproperty.display, "_NET_FRAME_EXTENTS", False);
}
