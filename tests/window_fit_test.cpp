// The first window under a real window manager: the largest whole multiple
// of the picture whose frame fits the screen, also when the window manager
// frames it late; and a size the user gave stays.
#include "tests/session.h"  // before Xlib, whose macros clash with GoogleTest
#include "tests/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>

#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A private X server with openbox running on it. Slowed, the server and the
// window manager share one processor with a CPU hog.
struct ManagedScreen {
  PrivateDisplay display;
  pid_t manager = -1, hog = -1;
  Display* x11 = nullptr;

  bool Start(int width, int height, bool slowed) {
    cpu_set_t all;
    sched_getaffinity(0, sizeof all, &all);
    if (slowed) {
      // Children take the processor of the process that starts them.
      int last = CPU_SETSIZE - 1;
      while (last > 0 && !CPU_ISSET(last, &all)) --last;
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(last, &one);
      sched_setaffinity(0, sizeof one, &one);
      hog = Spawn({"stress-ng", "--cpu", "2", "--quiet"}, "", "/dev/null", [] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    }
    if (display.Start(std::to_string(width) + "x" + std::to_string(height) + "x24")) manager = Spawn({"openbox"});
    sched_setaffinity(0, sizeof all, &all);
    x11 = display.x11;
    return x11 && AwaitWindowManager(x11);
  }

  ~ManagedScreen() {
    for (const pid_t pid : {manager, hog})
      if (pid > 0) {
        kill(pid, SIGCONT);
        kill(pid, SIGTERM);
        Wait(pid, 5s);
      }
    display.Stop();
  }
};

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

std::string Describe(const Geometry& g) {
  return std::to_string(g.width) + "x" + std::to_string(g.height) + " at " + std::to_string(g.x) + "," +
         std::to_string(g.y);
}

// Waits until the window is scale times the picture, in a frame with a title
// bar that lies on a screen of width by height; "" then, else what it was.
std::string WaitForFit(Display* x11, Window window, int width, int height, int scale) {
  std::string last;
  for (const auto end = Clock::now() + 20s; Clock::now() < end; std::this_thread::sleep_for(20ms)) {
    const Window frameWindow = FrameOf(x11, window);
    const Geometry frame = GeometryOf(x11, frameWindow), client = GeometryOf(x11, window);
    if (frameWindow != window && client.width == kScreenWidth * scale && client.height == kScreenHeight * scale &&
        frame.height > client.height && frame.x >= 0 && frame.y >= 0 && frame.x + frame.width <= width &&
        frame.y + frame.height <= height)
      return "";
    last = "window " + Describe(client) + (frameWindow == window ? ", no frame" : ", frame " + Describe(frame));
  }
  return last;
}

TEST(WindowFit, TheFirstWindowIsTheLargestMultipleWhoseFrameFitsTheScreen) {
  struct Case {
    int width, height, scale;
  } cases[] = {{1920, 1080, 2}, {1366, 768, 2}, {3840, 2160, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    ManagedScreen screen;
    ASSERT_TRUE(screen.Start(c.width, c.height, false)) << "no X server with a window manager";
    const pid_t talmerk = Spawn({TALMERK_INSTALLED}, TALMERK_DEMO_DIR);
    const Window window = WaitForWindowOf(screen.x11, talmerk);
    ASSERT_NE(window, 0u) << "no window";
    EXPECT_EQ(WaitForFit(screen.x11, window, c.width, c.height, c.scale), "");

    // It cannot be made smaller than the picture.
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(screen.x11, window, &hints, &supplied));
    EXPECT_TRUE(hints.flags & PMinSize);
    EXPECT_EQ(hints.min_width, kScreenWidth);
    EXPECT_EQ(hints.min_height, kScreenHeight);

    kill(talmerk, SIGTERM);
    EXPECT_EQ(Wait(talmerk, 10s), 0);
  }
}

TEST(WindowFit, AFrameThatComesLateFitsTheWindowAgain) {
  ManagedScreen screen;
  ASSERT_TRUE(screen.Start(1920, 1080, true)) << "no X server with a window manager";
  // The window manager answers only after the first size was chosen without
  // a frame: three times the picture, whose frame would not fit.
  kill(screen.manager, SIGSTOP);
  const pid_t talmerk = Spawn({TALMERK_INSTALLED}, TALMERK_DEMO_DIR);
  // The folder's title comes once the first size is chosen.
  EXPECT_NE(WaitForUnmanagedWindowOf(screen.x11, talmerk, "TALMERK - "), 0u);
  kill(screen.manager, SIGCONT);
  const Window window = WaitForWindowOf(screen.x11, talmerk);
  ASSERT_NE(window, 0u) << "no window";
  EXPECT_EQ(WaitForFit(screen.x11, window, 1920, 1080, 2), "");
  kill(talmerk, SIGTERM);
  EXPECT_EQ(Wait(talmerk, 10s), 0);
}

TEST(WindowFit, ASizeTheUserGaveStaysWhenTheFrameChanges) {
  ManagedScreen screen;
  ASSERT_TRUE(screen.Start(1920, 1080, false)) << "no X server with a window manager";
  Display* x11 = screen.x11;
  const pid_t talmerk = Spawn({TALMERK_INSTALLED}, TALMERK_DEMO_DIR);
  const Window window = WaitForWindowOf(x11, talmerk);
  ASSERT_NE(window, 0u) << "no window";
  ASSERT_EQ(WaitForFit(x11, window, 1920, 1080, 2), "");

  XResizeWindow(x11, window, 1000, 600);
  XFlush(x11);
  Geometry client{};
  for (const auto end = Clock::now() + 20s; Clock::now() < end && client.width != 1000; std::this_thread::sleep_for(20ms))
    client = GeometryOf(x11, window);
  ASSERT_EQ(client.width, 1000);
  // No frame at all: three times the picture would fit.
  const long none[4] = {0, 0, 0, 0};
  XChangeProperty(x11, window, XInternAtom(x11, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(none), 4);
  XFlush(x11);
  // A key after it shows that the change has been taken.
  ASSERT_EQ(Command({"xdotool", "windowfocus", "--sync", std::to_string(window)}), 0);
  ASSERT_EQ(Command({"xdotool", "key", "3"}), 0);
  const std::vector<std::uint8_t> rgb = WaitForText(x11, window, 14, 60, "33");
  ASSERT_FALSE(rgb.empty());
  EXPECT_EQ(TextOf(Indices(rgb).data(), 14, 60, 2), "33");
  client = GeometryOf(x11, window);
  EXPECT_EQ(client.width, 1000);
  EXPECT_EQ(client.height, 600);
  kill(talmerk, SIGTERM);
  EXPECT_EQ(Wait(talmerk, 10s), 0);
}

}  // namespace
