// talmerk.exe under Wine on a private X server, driven with real key and
// pointer events, compared with talmerk-replay for the same input. Run by
// CI's Windows stage: TALMERK_EXE names the program, WINEPREFIX a prefix
// made for the run.
#include "tests/session.h"  // before Xlib, whose macros clash with GoogleTest

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "platform/backend.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr char kWine[] = "/usr/lib/wine/wine64";  // Debian's wine64 package

std::string displayName;
pid_t xServer = -1;
Display* x11 = nullptr;

pid_t Spawn(const std::vector<std::string>& argv, const std::string& directory, const std::string& log) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);  // nothing outlives a test that died
  if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(out, STDOUT_FILENO);
  dup2(out, STDERR_FILENO);
  setenv("DISPLAY", displayName.c_str(), 1);
  setenv("WINEDEBUG", "-all", 1);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

// The exit status, or -1 (and the process killed) when it does not end in time.
int Wait(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  int status;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(10ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Command(const std::vector<std::string>& argv) { return Wait(Spawn(argv, "", "/dev/null"), 20s); }

std::string WindowName(Window window) {
  std::string name;
  XTextProperty text;
  if (XGetWMName(x11, window, &text) && text.value) {
    name.assign(reinterpret_cast<const char*>(text.value), text.nitems);
    XFree(text.value);
  }
  return name;
}

// The program's mapped window whose title begins with "TALMERK - ", or 0.
Window FindWindow() {
  const auto end = Clock::now() + 20s;
  while (Clock::now() < end) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(x11, DefaultRootWindow(x11), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (WindowName(children[i]).rfind("TALMERK - ", 0) == 0 &&
            XGetWindowAttributes(x11, children[i], &attributes) && attributes.map_state == IsViewable &&
            attributes.width >= kScreenWidth)
          found = children[i];
      }
      if (children) XFree(children);
    }
    if (found) return found;
    std::this_thread::sleep_for(20ms);
  }
  return 0;
}

struct Picture {
  int scale = 0, left = 0, top = 0;
  std::vector<std::uint8_t> rgb;  // 640 by 350, scaled back down; empty if not a whole enlargement
};

Picture Grab(Window window) {
  Picture picture;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x11, window, &attributes)) return picture;
  const int scale = std::min(attributes.width / kScreenWidth, attributes.height / kScreenHeight);
  if (scale < 1) return picture;
  XImage* image = XGetImage(x11, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return picture;
  picture.scale = scale;
  picture.left = (attributes.width - kScreenWidth * scale) / 2;
  picture.top = (attributes.height - kScreenHeight * scale) / 2;
  bool uniform = true;
  for (int y = 0; y < kScreenHeight && uniform; ++y)
    for (int x = 0; x < kScreenWidth && uniform; ++x) {
      const int atX = picture.left + x * scale, atY = picture.top + y * scale;
      const unsigned long pixel = XGetPixel(image, atX, atY);
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx) uniform = uniform && XGetPixel(image, atX + dx, atY + dy) == pixel;
      picture.rgb.push_back(static_cast<std::uint8_t>((pixel & image->red_mask) >> 16));
      picture.rgb.push_back(static_cast<std::uint8_t>((pixel & image->green_mask) >> 8));
      picture.rgb.push_back(static_cast<std::uint8_t>(pixel & image->blue_mask));
    }
  // The border is black all round.
  for (int x = 0; x < attributes.width && uniform && picture.left > 0; ++x)
    uniform = XGetPixel(image, x, attributes.height / 2) == 0 || (x >= picture.left && x < attributes.width - picture.left);
  XDestroyImage(image);
  if (!uniform) picture.rgb.clear();
  return picture;
}

std::vector<std::uint8_t> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  return rgb;
}

// Waits until the window shows expected; returns how long that took, or -1 s.
std::chrono::milliseconds WaitForPicture(Window window, const std::vector<std::uint8_t>& expected,
                                         std::chrono::milliseconds limit = 10s) {
  const auto start = Clock::now();
  while (Clock::now() - start < limit) {
    if (Grab(window).rgb == expected)
      return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    std::this_thread::sleep_for(10ms);
  }
  return -1s;
}

class WineWindow : public GameDirectory {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(std::getenv("TALMERK_EXE"), nullptr) << "TALMERK_EXE names the program under test";
    ASSERT_NE(std::getenv("WINEPREFIX"), nullptr) << "WINEPREFIX names the Wine prefix of this run";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    xServer = fork();
    if (xServer == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(fds[0]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char number[16] = {};
    std::size_t got = 0;
    pollfd ready{fds[0], POLLIN, 0};
    while (got < sizeof number - 1 && !std::memchr(number, '\n', got) && poll(&ready, 1, 15000) == 1) {
      const ssize_t n = read(fds[0], number + got, sizeof number - 1 - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    close(fds[0]);
    ASSERT_NE(number[0], '\0') << "Xvfb did not start";
    displayName = ":" + std::string(number, std::strcspn(number, "\n"));
    x11 = XOpenDisplay(displayName.c_str());
    ASSERT_NE(x11, nullptr);
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }

  static void TearDownTestSuite() {
    if (x11) XCloseDisplay(x11);
    x11 = nullptr;
    if (xServer > 0) {
      kill(xServer, SIGTERM);
      Wait(xServer, 5s);
    }
  }

  void SetUp() override {
    GameDirectory::SetUp();
    std::filesystem::copy(TALMERK_DEMO_DIR, dir, std::filesystem::copy_options::recursive);
    // Windows ignores the case of names: a slot folder in lower case is found.
    std::filesystem::rename(Path("GAME_2"), Path("game_2"));
  }

  void TearDown() override {
    if (talmerk > 0) Wait(talmerk, 1ms);
    GameDirectory::TearDown();
  }

  void StartTalmerk() {
    talmerk = Spawn({kWine, std::getenv("TALMERK_EXE")}, dir, Path("talmerk.log"));
    window = FindWindow();
    ASSERT_NE(window, 0u) << "no window";
    ASSERT_EQ(Command({"xdotool", "windowfocus", "--sync", std::to_string(window)}), 0);
  }

  // What talmerk-replay shows for tokens in a copy of this game folder; its
  // report, if any, lands in report.
  // change, if given, is made to the copy's files first.
  std::vector<std::uint8_t> Replay(const std::string& tokens, std::string* report = nullptr,
                                   const std::function<void(const std::string& copy)>& change = {}) {
    const std::string copy = dir + "-replay";
    std::filesystem::remove_all(copy);
    std::filesystem::copy(dir, copy, std::filesystem::copy_options::recursive);
    std::filesystem::remove(copy + "/TALMERK!.TXT");
    if (change) change(copy);
    EXPECT_EQ(Wait(Spawn({TALMERK_REPLAY, "--dir", copy, "--keys", tokens, "--screenshot", copy + "/shot.png"}, "",
                         "/dev/null"),
                   20s),
              0);
    const std::vector<std::uint8_t> rgb = ReadPng(copy + "/shot.png");
    if (report) {
      std::ifstream in(copy + "/TALMERK!.TXT", std::ios::binary);
      *report = in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
    }
    std::filesystem::remove_all(copy);
    return rgb;
  }

  // The centre of screen pixel (x, y) in the window.
  void Click(int x, int y) {
    const Picture shown = Grab(window);
    ASSERT_GT(shown.scale, 0);
    const int atX = shown.left + x * shown.scale + shown.scale / 2;
    const int atY = shown.top + y * shown.scale + shown.scale / 2;
    ASSERT_EQ(Command({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(atX),
                       std::to_string(atY), "click", "1"}),
              0);
  }

  int Leave(const std::string& key) {
    EXPECT_EQ(Command({"xdotool", "key", "--window", std::to_string(window), key}), 0);
    const int status = Wait(talmerk, 10s);
    talmerk = -1;
    return status;
  }

  pid_t talmerk = -1;
  Window window = 0;
};

TEST_F(WineWindow, KeysAndClicksGiveTheReplaysPictureAndReport) {
  StartTalmerk();
  std::string folder = "Z:" + dir;
  std::replace(folder.begin(), folder.end(), '/', '\\');
  EXPECT_EQ(WindowName(window), "TALMERK - " + folder);
  ASSERT_EQ(Command({"xdotool", "key", "--delay", "40", "2", "Next", "Prior", "7", "Right", "Right", "Right",
                     "Down", "KP_Down", "Left"}),
            0);
  Click(150, 100);
  ASSERT_EQ(Command({"xdotool", "key", "--delay", "40", "d", "F10", "2"}), 0);
  std::string report;
  const std::vector<std::uint8_t> expected =
      Replay("2 PGDN PGUP 7 RIGHT RIGHT RIGHT DOWN DOWN LEFT CLICK:150,100 d F10 2", &report);
  ASSERT_FALSE(expected.empty());
  EXPECT_GE(WaitForPicture(window, expected).count(), 0) << "the window differs from the replay's screenshot";
  EXPECT_EQ(Leave("Escape"), 0) << ReadFile("talmerk.log");
  EXPECT_EQ(ReadFile("TALMERK!.TXT"), report);
  EXPECT_NE(report, "");
}
}  // namespace

TEST_F(WineWindow, EscAndAltF4LeaveWithStatusZero) {
  for (const char* key : {"Escape", "alt+F4"}) {
    SCOPED_TRACE(key);
    StartTalmerk();
    EXPECT_EQ(Leave(key), 0) << ReadFile("talmerk.log");
  }
  EXPECT_EQ(ReadFile("talmerk.log"), "");
}

TEST_F(WineWindow, ASlotFileRewrittenWhileShownIsOnTheScreenWithinASecond) {
  StartTalmerk();
  ASSERT_EQ(Command({"xdotool", "key", "3"}), 0);
  ASSERT_GE(WaitForPicture(window, Replay("3")).count(), 0);
  // As the game saves: the file written anew in a few writes.
  const std::string units = ReadFile("GAME_5/TALMERK.DAT");
  const std::vector<std::uint8_t> expected = Replay("3", nullptr, [&](const std::string& copy) {
    std::filesystem::copy_file(copy + "/GAME_5/TALMERK.DAT", copy + "/GAME_3/TALMERK.DAT",
                               std::filesystem::copy_options::overwrite_existing);
  });
  ASSERT_NE(Grab(window).rgb, expected);
  {
    std::ofstream out(Path("GAME_3/TALMERK.DAT"), std::ios::binary | std::ios::trunc);
    for (std::size_t at = 0; at < units.size(); at += 140) {
      out.write(units.data() + at, static_cast<std::streamsize>(std::min<std::size_t>(140, units.size() - at)));
      out.flush();
    }
  }
  const auto took = WaitForPicture(window, expected, 3s);
  EXPECT_GE(took.count(), 0) << "the new save is not on the screen";
  EXPECT_LT(took, 1s);
  std::printf("the new save was on the screen after %lld ms\n", static_cast<long long>(took.count()));
  EXPECT_EQ(Leave("Escape"), 0) << ReadFile("talmerk.log");
}
