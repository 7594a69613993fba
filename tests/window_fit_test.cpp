// The first window under a real window manager on screens of three sizes:
// the largest whole multiple of the picture whose frame fits the screen.
#include "tests/session.h"  // before Xlib, whose macros clash with GoogleTest
#include "tests/x_session.h"

#include <X11/Xutil.h>
#include <signal.h>

#include <cstring>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The outermost window around window below the root: the frame.
Window FrameOf(Display* x11, Window window) {
  for (;;) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x11, window, &root, &parent, &children, &count)) return window;
    if (children) XFree(children);
    if (parent == root) return window;
    window = parent;
  }
}

struct Geometry {
  int x, y, width, height;
};

Geometry GeometryOf(Display* x11, Window window) {
  Window root, child;
  int x, y;
  unsigned width, height, border, depth;
  XGetGeometry(x11, window, &root, &x, &y, &width, &height, &border, &depth);
  XTranslateCoordinates(x11, window, root, 0, 0, &x, &y, &child);
  return {x - static_cast<int>(border), y - static_cast<int>(border), static_cast<int>(width + 2 * border),
          static_cast<int>(height + 2 * border)};
}

TEST(WindowFit, TheFirstWindowIsTheLargestMultipleWhoseFrameFitsTheScreen) {
  struct Case {
    int width, height, scale;
  } cases[] = {{1920, 1080, 2}, {1366, 768, 2}, {3840, 2160, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const pid_t server = StartXvfb(std::to_string(c.width) + "x" + std::to_string(c.height) + "x24");
    ASSERT_GT(server, 0) << "Xvfb did not start";
    Display* x11 = XOpenDisplay(displayName.c_str());
    ASSERT_NE(x11, nullptr);
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const pid_t manager = StartWindowManager(x11);

    const pid_t talmerk = Spawn({TALMERK_INSTALLED}, TALMERK_DEMO_DIR);
    const Window window = WaitForWindowOf(x11, talmerk);
    ASSERT_NE(window, 0u) << "no window";
    // The frame settles once the window manager has placed it.
    Geometry frame{}, client{};
    for (int i = 0; i < 100; ++i) {
      std::this_thread::sleep_for(20ms);
      const Geometry f = GeometryOf(x11, FrameOf(x11, window));
      if (i > 0 && std::memcmp(&f, &frame, sizeof f) == 0) break;
      frame = f;
    }
    client = GeometryOf(x11, window);
    EXPECT_NE(FrameOf(x11, window), window) << "no window manager frame";
    EXPECT_EQ(client.width, kScreenWidth * c.scale);
    EXPECT_EQ(client.height, kScreenHeight * c.scale);
    EXPECT_GE(frame.x, 0);
    EXPECT_GE(frame.y, 0);
    EXPECT_LE(frame.x + frame.width, c.width);
    EXPECT_LE(frame.y + frame.height, c.height);
    EXPECT_GT(frame.height, client.height) << "no title bar";

    // It cannot be made smaller than the picture.
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(x11, window, &hints, &supplied));
    EXPECT_TRUE(hints.flags & PMinSize);
    EXPECT_EQ(hints.min_width, kScreenWidth);
    EXPECT_EQ(hints.min_height, kScreenHeight);

    kill(talmerk, SIGTERM);
    EXPECT_EQ(Wait(talmerk, 10s), 0);
    kill(manager, SIGTERM);
    Wait(manager, 5s);
    XCloseDisplay(x11);
    kill(server, SIGTERM);
    Wait(server, 5s);
  }
}

}  // namespace
