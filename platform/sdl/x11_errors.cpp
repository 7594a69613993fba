// SDL wakes its own event wait by sending an event to the window over a
// second X connection. When the program ends, that send can reach the server
// after the window is gone. The BadWindow it earns is harmless, but Xlib's
// default handler would print it and end the program with status 1.
#include "platform/sdl/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

XErrorHandler xlibHandler;

int HandleError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return xlibHandler(display, error);
}

}  // namespace

// SDL keeps the handler it finds and passes on to it what it does not
// handle itself.
void ForgiveLateWakeups() { xlibHandler = XSetErrorHandler(HandleError); }
