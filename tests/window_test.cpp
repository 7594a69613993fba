// The installed talmerk in a real window on a private X server, driven with
// real key events, compared with talmerk-replay for the same keys.
#include "tests/session.h"  // before Xlib, whose macros clash with GoogleTest
#include "tests/x_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "platform/backend.h"
#include "platform/sdl/x11_errors.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

pid_t xServer = -1;
Display* x11 = nullptr;

// The window's picture scaled back down to 640 by 350 as RGB; empty if it is
// not a whole-factor enlargement of such a picture.
std::vector<std::uint8_t> Grab(Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x11, window, &attributes)) return {};
  const int scale = std::min(attributes.width / kScreenWidth, attributes.height / kScreenHeight);
  if (scale < 1) return {};
  XImage* image = XGetImage(x11, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return {};
  const int left = (attributes.width - kScreenWidth * scale) / 2;
  const int top = (attributes.height - kScreenHeight * scale) / 2;
  std::vector<std::uint8_t> rgb;
  bool uniform = true;
  for (int y = 0; y < kScreenHeight && uniform; ++y)
    for (int x = 0; x < kScreenWidth && uniform; ++x) {
      const unsigned long pixel = XGetPixel(image, left + x * scale, top + y * scale);
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
          uniform = uniform && XGetPixel(image, left + x * scale + dx, top + y * scale + dy) == pixel;
      rgb.push_back(static_cast<std::uint8_t>((pixel & image->red_mask) >> 16));
      rgb.push_back(static_cast<std::uint8_t>((pixel & image->green_mask) >> 8));
      rgb.push_back(static_cast<std::uint8_t>(pixel & image->blue_mask));
    }
  XDestroyImage(image);
  return uniform ? rgb : std::vector<std::uint8_t>{};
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

// Colour indices of an RGB picture, for reading its text.
std::vector<std::uint8_t> Indices(const std::vector<std::uint8_t>& rgb) {
  std::vector<std::uint8_t> indices(rgb.size() / 3, 0);
  for (std::size_t i = 0; i < indices.size(); ++i)
    for (std::uint8_t c = 0; c < 16; ++c)
      if (kPalette[c].r == rgb[3 * i] && kPalette[c].g == rgb[3 * i + 1] && kPalette[c].b == rgb[3 * i + 2])
        indices[i] = c;
  return indices;
}

// Waits until the window shows text at (row, column); returns the last picture.
std::vector<std::uint8_t> WaitForText(Window window, int row, int column, const std::string& text) {
  const auto end = Clock::now() + 10s;
  std::vector<std::uint8_t> rgb;
  while (Clock::now() < end) {
    rgb = Grab(window);
    if (!rgb.empty() && TextOf(Indices(rgb).data(), row, column, static_cast<int>(text.size())) == text) break;
    std::this_thread::sleep_for(20ms);
  }
  return rgb;
}

// Waits until the window's title starts with prefix; returns the last title.
std::string WaitForTitle(Window window, const std::string& prefix) {
  const auto end = Clock::now() + 10s;
  std::string title;
  while (Clock::now() < end) {
    title = WindowName(x11, window);
    if (title.rfind(prefix, 0) == 0) break;
    std::this_thread::sleep_for(20ms);
  }
  return title;
}

class RealWindow : public ScratchGame {
 protected:
  static void SetUpTestSuite() {
    xServer = StartXvfb("1600x1000x24");
    ASSERT_GT(xServer, 0) << "Xvfb did not start";
    x11 = XOpenDisplay(displayName.c_str());
    ASSERT_NE(x11, nullptr);
    // A window may go away while it is looked at; that is no reason to stop.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XSelectInput(x11, DefaultRootWindow(x11), SubstructureNotifyMask);  // to count mapped windows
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
    ScratchGame::SetUp();
    std::filesystem::copy(TALMERK_DEMO_DIR, dir, std::filesystem::copy_options::recursive);
  }

  // Started in folder (the game directory if empty) with arguments.
  pid_t StartTalmerk(const std::vector<std::string>& arguments = {}, const std::string& folder = "") {
    XSync(x11, True);
    // The program under test: the installed one, or another (an unpacked package).
    const char* program = std::getenv("TALMERK_UNDER_TEST");
    std::vector<std::string> argv{program ? program : TALMERK_INSTALLED};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const pid_t pid = Spawn(argv, folder.empty() ? dir : folder, Path("talmerk.log"));
    window = FindWindow(x11, pid);
    EXPECT_NE(window, 0u) << "no window";
    XSync(x11, False);
    int mapped = 0;
    for (XEvent event; XCheckTypedEvent(x11, MapNotify, &event);) ++mapped;
    EXPECT_EQ(mapped, 1) << "a window flashed up and vanished before the real one";
    EXPECT_EQ(Command({"xdotool", "windowfocus", "--sync", std::to_string(window)}), 0);
    return pid;
  }

  Window window = 0;
};

TEST_F(RealWindow, KeysGiveTheSameReportAndPictureAsReplay) {
  const pid_t talmerk = StartTalmerk();
  ASSERT_NE(window, 0u);
  ASSERT_EQ(Command({"xdotool", "key", "--delay", "40", "3", "Next", "Prior", "7", "Right", "Right", "Right"}), 0);
  // Held long enough for the key to repeat.
  ASSERT_EQ(Command({"xdotool", "keydown", "Down"}), 0);
  std::this_thread::sleep_for(1500ms);
  ASSERT_EQ(Command({"xdotool", "keyup", "Down"}), 0);
  ASSERT_EQ(Command({"xdotool", "key", "--delay", "40", "Left", "d"}), 0);

  const std::vector<std::uint8_t> shown = WaitForText(window, 14, 60, "64");
  ASSERT_FALSE(shown.empty());
  const std::vector<std::uint8_t> indices = Indices(shown);
  const int downs = std::stoi(TextOf(indices.data(), 11, 29, 2));
  EXPECT_GT(downs, 1) << "the held key did not repeat";
  EXPECT_EQ(TextOf(indices.data(), 11, 25, 1), "2");
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
  EXPECT_EQ(ReadFile("talmerk.log"), "");

  const std::string report = ReadFile("TALMERK!.TXT");
  EXPECT_NE(report, "<missing>");
  std::filesystem::remove(Path("TALMERK!.TXT"));
  std::string keys = "3 PGDN PGUP 7 RIGHT RIGHT RIGHT";
  for (int i = 0; i < downs; ++i) keys += " DOWN";
  keys += " LEFT d";
  ASSERT_EQ(Command({TALMERK_REPLAY, "--dir", dir, "--keys", keys, "--screenshot", Path("replay.png")}), 0);
  EXPECT_EQ(ReadFile("TALMERK!.TXT"), report);
  const std::vector<std::uint8_t> replayed = ReadPng(Path("replay.png"));
  EXPECT_EQ(replayed.size(), shown.size());
  EXPECT_TRUE(replayed == shown) << "the window differs from the replay's screenshot";
}

TEST_F(RealWindow, ClosingTheWindowOrSigtermLeavesWithStatusZero) {
  pid_t talmerk = StartTalmerk();
  ASSERT_NE(window, 0u);
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(x11, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(x11, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(x11, window, False, NoEventMask, &close);
  XFlush(x11);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");

  talmerk = StartTalmerk();
  ASSERT_NE(window, 0u);
  kill(talmerk, SIGTERM);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
  EXPECT_EQ(ReadFile("talmerk.log"), "");
}

// SDL's wakeup can reach the server after the window is gone, when the
// program ends; that must not change its exit status, but other errors must
// still end it as Xlib's own handler does.
TEST_F(RealWindow, OnlyALateWakeupIsForgiven) {
  for (const bool thenAnotherError : {false, true}) {
    SCOPED_TRACE(thenAnotherError ? "then another error" : "a late wakeup alone");
    const pid_t child = fork();
    if (child == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDERR_FILENO);
      XSetErrorHandler(nullptr);  // Xlib's own, as in a program just started
      ForgiveLateWakeups();
      Display* display = XOpenDisplay(displayName.c_str());
      if (!display) _exit(2);
      const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
      XDestroyWindow(display, gone);
      XEvent wakeup{};
      wakeup.xclient.type = ClientMessage;
      wakeup.xclient.window = gone;
      wakeup.xclient.format = 32;
      XSendEvent(display, gone, False, NoEventMask, &wakeup);
      XSync(display, False);
      if (thenAnotherError) {
        XMapWindow(display, gone);
        XSync(display, False);
      }
      _exit(0);
    }
    EXPECT_EQ(Wait(child, 10s), thenAnotherError ? 1 : 0);
  }
}

TEST_F(RealWindow, KeysReachTheViewerAsOnThePc) {
  const pid_t talmerk = StartTalmerk();
  ASSERT_NE(window, 0u);
  struct Case {
    const char* key;
    const char* code;
  } cases[] = {
      {"ctrl+a", "1 "},   {"ctrl+z", "1A"},  {"alt+x", "2D"},   {"Tab", "9 "},     {"BackSpace", "8 "},
      {"F1", "3B"},       {"F11", "85"},     {"F12", "86"},     {"Home", "47"},    {"Insert", "52"},
      {"Delete", "53"},   {"KP_Home", "47"}, {"KP_Delete", "53"}, {"space", "20"}, {"Return", "D "},
      {"KP_Enter", "D "}, {"adiaeresis", "84"}, {"End", "4F"},  {"shift+a", "41"},
      // Character E0h comes as 0 and its key's scan code, as from the BIOS,
      // never as E0: xdotool types it on a spare key that SDL reads as "/".
      {"Greek_alpha", "35"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Command({"xdotool", "key", c.key}), 0);
    const std::vector<std::uint8_t> shown = WaitForText(window, 14, 60, c.code);
    EXPECT_EQ(TextOf(Indices(shown).data(), 14, 60, 2), c.code);
    // Between two cases a key that none of them shows, so that a key that
    // shows nothing leaves "3F" and fails.
    EXPECT_EQ(Command({"xdotool", "key", "question"}), 0);
    WaitForText(window, 14, 60, "3F");
  }
  // With NumLock on the keypad types digits, and with Shift moves again.
  EXPECT_EQ(Command({"xdotool", "key", "Num_Lock", "KP_7"}), 0);
  EXPECT_EQ(TextOf(Indices(WaitForText(window, 14, 60, "37")).data(), 14, 60, 2), "37");
  EXPECT_EQ(Command({"xdotool", "key", "KP_Home"}), 0);
  EXPECT_EQ(TextOf(Indices(WaitForText(window, 14, 60, "47")).data(), 14, 60, 2), "47");
  EXPECT_EQ(Command({"xdotool", "key", "Num_Lock"}), 0);
  EXPECT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
}

TEST_F(RealWindow, AltReleasedInAnotherWindowDoesNotStick) {
  const pid_t talmerk = StartTalmerk();
  ASSERT_NE(window, 0u);
  const Window other = XCreateSimpleWindow(x11, DefaultRootWindow(x11), 0, 0, 100, 100, 0, 0, 0);
  XMapWindow(x11, other);
  XSync(x11, False);
  EXPECT_EQ(Command({"xdotool", "keydown", "alt"}), 0);
  EXPECT_EQ(Command({"xdotool", "windowfocus", "--sync", std::to_string(other)}), 0);
  EXPECT_EQ(Command({"xdotool", "keyup", "alt"}), 0);
  EXPECT_EQ(Command({"xdotool", "windowfocus", "--sync", std::to_string(window)}), 0);
  EXPECT_EQ(Command({"xdotool", "key", "x"}), 0);
  EXPECT_EQ(TextOf(Indices(WaitForText(window, 14, 60, "78")).data(), 14, 60, 2), "78");  // not Alt+X
  XDestroyWindow(x11, other);
  XSync(x11, False);
  EXPECT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
}

TEST_F(RealWindow, TheKeyboardLayoutDecidesTheCharacter) {
  ASSERT_EQ(Command({"setxkbmap", "-display", displayName, "de"}), 0);
  const pid_t talmerk = StartTalmerk();
  // On a German keyboard y is where z is on an American one.
  EXPECT_EQ(Command({"xdotool", "key", "y"}), 0);
  const std::vector<std::uint8_t> shown = WaitForText(window, 14, 60, "79");
  EXPECT_EQ(TextOf(Indices(shown).data(), 14, 60, 2), "79");
  EXPECT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
  EXPECT_EQ(Command({"setxkbmap", "-display", displayName, "us"}), 0);
}

// Started elsewhere with the game folder as its argument, it shows that
// folder as the replay does, and the title says which folder it is.
TEST_F(RealWindow, AFolderArgumentIsWhereItLooks) {
  const pid_t talmerk = StartTalmerk({dir}, "/");
  ASSERT_NE(window, 0u);
  EXPECT_EQ(WindowName(x11, window), "TALMERK - " + dir);
  ASSERT_EQ(Command({"xdotool", "key", "3"}), 0);
  const std::vector<std::uint8_t> shown = WaitForText(window, 14, 60, "33");
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
  ASSERT_EQ(Command({TALMERK_REPLAY, "--dir", dir, "--keys", "3", "--screenshot", Path("replay.png")}), 0);
  EXPECT_TRUE(ReadPng(Path("replay.png")) == shown) << "the window differs from the replay's screenshot";
}

TEST_F(RealWindow, TheTitleSaysWhenAFolderHoldsNoSaveFolders) {
  const std::string empty = Path("empty");
  std::filesystem::create_directory(empty);
  std::filesystem::create_directory(empty + "/GAME_11");  // not a slot
  const pid_t talmerk = StartTalmerk({}, empty);
  ASSERT_NE(window, 0u);
  EXPECT_EQ(WindowName(x11, window), "TALMERK - " + empty + " (no save folders here)");
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
}

// The keys of the number row give the digit printed on them, also where the
// layout types something else there; other keys type what the layout says.
TEST_F(RealWindow, TheNumberRowGivesItsDigitsOnEveryLayout) {
  ASSERT_EQ(Command({"setxkbmap", "-display", displayName, "fr"}), 0);
  const pid_t talmerk = StartTalmerk();
  ASSERT_NE(window, 0u);
  // On a French keyboard the key that types " unshifted is the 3.
  ASSERT_EQ(Command({"xdotool", "key", "quotedbl"}), 0);
  const std::vector<std::uint8_t> shown = WaitForText(window, 14, 60, "33");
  ASSERT_EQ(Command({TALMERK_REPLAY, "--dir", dir, "--keys", "3", "--screenshot", Path("replay.png")}), 0);
  EXPECT_TRUE(ReadPng(Path("replay.png")) == shown) << "slot 3 is not shown as the replay shows it";
  struct Case {
    std::vector<std::string> keys;
    const char* code;
  } cases[] = {
      {{"eacute"}, "32"},                   // unshifted
      {{"shift+eacute"}, "32"},             // shifted, the digit the layout types there too
      {{"agrave"}, "30"},                   // slot 10
      {{"a"}, "61"},                        // where q is on an American keyboard
      {{"dead_circumflex", "parenleft"}, "35"},  // a dead key does not take the digit
      {{"ctrl+a"}, "1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.back());
    std::vector<std::string> command{"xdotool", "key", "--delay", "40"};
    command.insert(command.end(), c.keys.begin(), c.keys.end());
    EXPECT_EQ(Command(command), 0);
    EXPECT_EQ(TextOf(Indices(WaitForText(window, 14, 60, c.code)).data(), 14, 60, 2), c.code);
    EXPECT_EQ(Command({"xdotool", "key", "Tab"}), 0);
    WaitForText(window, 14, 60, "9 ");
  }
  EXPECT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
  EXPECT_EQ(Command({"setxkbmap", "-display", displayName, "us"}), 0);
}

// PrintScreen writes the replay's screenshot into the pictures folder and
// says so in the title until the next key; the viewer never sees the key.
TEST_F(RealWindow, PrintScreenSavesThePictureInThePicturesFolder) {
  // The program inherits HOME; it is put back however the test ends.
  struct HomeBack {
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ~HomeBack() { setenv("HOME", home.c_str(), 1); }
  } homeBack;
  setenv("HOME", dir.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  std::filesystem::create_directories(Path(".config"));
  std::filesystem::create_directories(Path("Bilder"));
  const auto pictures = [this](const std::string& folder) {
    const std::string line = "XDG_PICTURES_DIR=\"$HOME/" + folder + "\"\n";
    WriteFile(".config/user-dirs.dirs", std::vector<std::uint8_t>(line.begin(), line.end()));
  };
  pictures("Bilder");
  const pid_t talmerk = StartTalmerk();
  ASSERT_NE(window, 0u);
  EXPECT_EQ(WindowName(x11, window), "TALMERK - ~");
  ASSERT_EQ(Command({"xdotool", "key", "3"}), 0);
  WaitForText(window, 14, 60, "33");
  ASSERT_EQ(Command({"xdotool", "key", "Print"}), 0);
  const std::string saved = WaitForTitle(window, "TALMERK - screenshot saved as ~/Bilder/");
  EXPECT_EQ(TextOf(Indices(Grab(window)).data(), 14, 60, 2), "33") << "PrintScreen reached the viewer";
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(Path("Bilder")))
    files.push_back(entry.path().filename().string());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(saved, "TALMERK - screenshot saved as ~/Bilder/" + files[0]);
  EXPECT_TRUE(std::regex_match(files[0], std::regex("talmerk-20[0-9]{6}-[0-9]{6}\\.png"))) << files[0];

  pictures("gone");
  ASSERT_EQ(Command({"xdotool", "key", "Print"}), 0);
  const std::string failed = WaitForTitle(window, "TALMERK - screenshot not saved: ~/gone/talmerk-");
  EXPECT_TRUE(failed.ends_with(".png: No such file or directory")) << failed;
  ASSERT_EQ(Command({"xdotool", "key", "Tab"}), 0);
  EXPECT_EQ(WaitForTitle(window, "TALMERK - ~"), "TALMERK - ~");
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");

  ASSERT_EQ(Command({TALMERK_REPLAY, "--dir", dir, "--keys", "3", "--screenshot", Path("replay.png")}), 0);
  EXPECT_EQ(ReadFile("Bilder/" + files[0]), ReadFile("replay.png"));
}

// A folder or a slot file dropped on the window: the viewer starts again in
// the game folder it stands for, as if it had been started there.
TEST_F(RealWindow, ADropStartsTheViewerAgainInItsGameFolder) {
  const std::string other = Path("other");
  std::filesystem::create_directories(other + "/Game_1");
  std::filesystem::copy_file(Path("GAME_5/TALMERK.DAT"), other + "/Game_1/TALMERK.DAT");
  WriteFile("notes.txt", {});
  const pid_t talmerk = StartTalmerk();
  ASSERT_NE(window, 0u);
  ASSERT_EQ(Command({"xdotool", "key", "3"}), 0);
  WaitForText(window, 14, 60, "33");
  struct Case {
    std::string dropped, folder;
  } cases[] = {
      {other + "/Game_1/TALMERK.DAT", other},
      {dir, dir},
      {other + "/Game_1", other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dropped);
    ASSERT_EQ(Command({TALMERK_REPLAY, "--dir", c.folder, "--screenshot", Path("replay.png")}), 0);
    const std::vector<std::uint8_t> expected = ReadPng(Path("replay.png"));
    EXPECT_TRUE(DropFile(x11, window, c.dropped)) << "the drop was not taken";
    EXPECT_EQ(WaitForTitle(window, "TALMERK - " + c.folder), "TALMERK - " + c.folder);
    std::vector<std::uint8_t> shown;
    for (const auto end = Clock::now() + 10s; Clock::now() < end && shown != expected;
         std::this_thread::sleep_for(20ms))
      shown = Grab(window);
    EXPECT_TRUE(shown == expected) << "the window differs from the replay started there";
  }
  EXPECT_TRUE(DropFile(x11, window, Path("notes.txt")));
  EXPECT_EQ(WaitForTitle(window, "TALMERK - notes.txt is no game folder"), "TALMERK - notes.txt is no game folder");
  ASSERT_EQ(Command({"xdotool", "key", "Tab"}), 0);  // the folder of the last drop that was one
  EXPECT_EQ(WaitForTitle(window, "TALMERK - " + other), "TALMERK - " + other);
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
}

}  // namespace
