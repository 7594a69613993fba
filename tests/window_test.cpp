// The installed talmerk in a real window on a private X server, driven with
// real key events, compared with talmerk-replay for the same keys.
#include "tests/session.h"  // before Xlib, whose macros clash with GoogleTest
#include "tests/png_reader.h"
#include "tests/x_session.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/backend.h"
#include "platform/sdl/x11_errors.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

Display*& x11 = suiteDisplay;

// What the window shows at (row, column) once it shows text there, or
// nothing when the window is gone.
std::string Shown(Window window, int row, int column, const std::string& text) {
  const std::vector<std::uint8_t> rgb = WaitForText(x11, window, row, column, text);
  return rgb.empty() ? "" : TextOf(Indices(rgb).data(), row, column, static_cast<int>(text.size()));
}

// Waits until the window's picture passes the test; returns the last one.
template <typename Test>
std::vector<std::uint8_t> WaitForPicture(Window window, std::chrono::milliseconds limit, Test test) {
  const auto end = Clock::now() + limit;
  std::vector<std::uint8_t> rgb;
  do {
    rgb = Grab(x11, window).rgb;
    if (!rgb.empty() && test(rgb)) break;
    std::this_thread::sleep_for(10ms);
  } while (Clock::now() < end);
  return rgb;
}

// Processor time a process has used, in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  // The fields after the command name, which ends with the last ")".
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long user = 0, system = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::stol(field);
    if (i == 15) system = std::stol(field);
  }
  return user + system;
}

// What a load that gave up waiting for its save tells on standard error.
constexpr char kGaveUp[] = "talmerk: a save is still being written after the wait for it: it is read as it stands\n";

// What the close box does: the window manager's request to close.
void CloseWindow(Window window) {
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(x11, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(x11, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(x11, window, False, NoEventMask, &close);
  XFlush(x11);
}

class RealWindow : public WindowSuite {
 protected:
  static void SetUpTestSuite() {
    WindowSuite::SetUpTestSuite();
    if (x11) XSelectInput(x11, DefaultRootWindow(x11), SubstructureNotifyMask);  // to count mapped windows
  }

  void TearDown() override {
    setenv("HOME", home.c_str(), 1);
    ScratchGame::TearDown();
  }

  // The program's home is the game folder, with its pictures folder there
  // (which the program inherits; HOME is put back however the test ends).
  void PicturesIn(const std::string& folder) {
    setenv("HOME", dir.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    std::filesystem::create_directories(Path(".config"));
    const std::string line = "XDG_PICTURES_DIR=\"$HOME/" + folder + "\"\n";
    WriteFile(".config/user-dirs.dirs", std::vector<std::uint8_t>(line.begin(), line.end()));
  }

  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";

  // Started in folder (the game directory if empty) with arguments; prepare
  // runs in the child just before the program starts.
  pid_t StartTalmerk(const std::vector<std::string>& arguments = {}, const std::string& folder = "",
                     const std::function<void()>& prepare = {}) {
    XSync(x11, True);
    // The program under test: the installed one, or another (an unpacked package).
    const char* program = std::getenv("TALMERK_UNDER_TEST");
    std::vector<std::string> argv{program ? program : TALMERK_INSTALLED};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const pid_t pid = Spawn(argv, folder.empty() ? dir : folder, Path("talmerk.log"), prepare);
    window = WaitForWindowOf(x11, pid);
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

  const std::vector<std::uint8_t> shown = WaitForText(x11, window, 14, 60, "64");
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
  const std::vector<std::uint8_t> replayed = ReadPngRgb(Path("replay.png"));
  EXPECT_EQ(replayed.size(), shown.size());
  EXPECT_TRUE(replayed == shown) << "the window differs from the replay's screenshot";
}

// A key sends only what it changed: the picture stays the replay's after the
// window lost it under another window, took a new size, and went to full
// screen and back (which takes a window manager), with keys between.
TEST_F(RealWindow, ThePictureStaysWholeAfterExposuresResizesAndFullScreen) {
  struct Manager {
    pid_t pid = Spawn({"openbox"});
    ~Manager() {
      kill(pid, SIGTERM);
      Wait(pid, 5s);
    }
  } manager;
  ASSERT_TRUE(AwaitWindowManager(x11)) << "openbox did not come up";
  const pid_t talmerk = StartTalmerk();
  ASSERT_NE(window, 0u);
  std::string keys;
  const auto press = [&](const char* key, const char* token, const char* code) {
    EXPECT_EQ(Command({"xdotool", "key", key}), 0);
    keys += std::string(" ") + token;
    WaitForText(x11, window, 14, 60, code);
  };
  const auto expectReplay = [&](const char* after) {
    SCOPED_TRACE(after);
    ASSERT_EQ(Command({TALMERK_REPLAY, "--dir", dir, "--keys", keys, "--screenshot", Path("replay.png")}), 0);
    const std::vector<std::uint8_t> expected = ReadPngRgb(Path("replay.png"));
    EXPECT_TRUE(WaitForPicture(window, 10s, [&](const std::vector<std::uint8_t>& rgb) { return rgb == expected; }) ==
                expected)
        << "the window differs from the replay's screenshot";
  };
  press("3", "3", "33");

  // Covered by a white window that no window manager moves, while a key
  // changes the picture.
  XSetWindowAttributes unmanaged{};
  unmanaged.override_redirect = True;
  unmanaged.background_pixel = 0xFFFFFF;
  const Window cover = XCreateWindow(x11, DefaultRootWindow(x11), 0, 0, 1600, 1000, 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect | CWBackPixel, &unmanaged);
  XMapRaised(x11, cover);
  XSync(x11, False);
  EXPECT_EQ(Command({"xdotool", "key", "Right"}), 0);  // what it shows cannot be seen now
  keys += " RIGHT";
  XDestroyWindow(x11, cover);
  XSync(x11, False);
  press("Down", "DOWN", "50");
  expectReplay("uncovered");

  EXPECT_EQ(Command({"xdotool", "windowsize", "--sync", std::to_string(window), "1400", "800"}), 0);
  press("Right", "RIGHT", "4D");
  expectReplay("resized");

  EXPECT_EQ(Command({"xdotool", "key", "alt+Return"}), 0);
  press("Left", "LEFT", "4B");
  expectReplay("full screen");
  EXPECT_EQ(Command({"xdotool", "key", "alt+Return"}), 0);
  press("5", "5", "35");
  expectReplay("back from full screen");

  EXPECT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
}

TEST_F(RealWindow, ClosingTheWindowOrSigtermLeavesWithStatusZero) {
  pid_t talmerk = StartTalmerk();
  ASSERT_NE(window, 0u);
  CloseWindow(window);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");

  talmerk = StartTalmerk();
  ASSERT_NE(window, 0u);
  kill(talmerk, SIGTERM);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
  EXPECT_EQ(ReadFile("talmerk.log"), "");
}

// With standard error closed, the silencing of SDL's own messages must not
// take the X connection's descriptor for its own.
TEST_F(RealWindow, StartsWithStandardErrorClosed) {
  const pid_t talmerk = StartTalmerk({}, "", [] { close(STDERR_FILENO); });
  ASSERT_NE(window, 0u);
  EXPECT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0);
}

// A closed terminal ends the program like ESC, after the report it is writing.
TEST_F(RealWindow, AHangupFinishesTheReportFirst) {
  WriteUnits(Path("GAME_1/TALMERK.DAT"), 200000);
  Run("d");
  const std::string whole = ReadFile("TALMERK!.TXT");
  std::filesystem::remove(Path("TALMERK!.TXT"));
  // Into a FIFO that this test reads: with its first bytes read, the rest of
  // the report is still to be written when the hangup comes, however fast
  // the machine.
  ASSERT_EQ(mkfifo(Path("TALMERK!.TXT").c_str(), 0644), 0);
  const int reader = open(Path("TALMERK!.TXT").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const pid_t talmerk = StartTalmerk();
  ASSERT_NE(window, 0u);
  ASSERT_EQ(Command({"xdotool", "key", "d"}), 0);
  bool hungUp = false;
  const std::string report = ReadReportHangingUp(reader, talmerk, hungUp);
  close(reader);
  EXPECT_TRUE(hungUp);
  EXPECT_EQ(Wait(talmerk, 20s), 0) << ReadFile("talmerk.log");
  EXPECT_EQ(report.size(), whole.size());
  EXPECT_TRUE(report == whole);
}

// A report that cannot be written whole, into a FIFO whose reader left or
// past the file-size limit, fails silently; the program goes on.
TEST_F(RealWindow, AReportThatCannotBeWrittenEndsNothing) {
  ASSERT_EQ(mkfifo(Path("TALMERK!.TXT").c_str(), 0644), 0);
  // Not inherited: the program and xdotool must not hold the FIFO open.
  const int reader = open(Path("TALMERK!.TXT").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  pid_t talmerk = StartTalmerk();
  ASSERT_NE(window, 0u);
  // Slot 10 has no file: the report stays open for the next load.
  ASSERT_EQ(Command({"xdotool", "key", "0", "d"}), 0);
  EXPECT_EQ(Shown(window, 14, 60, "64"), "64");
  close(reader);
  ASSERT_EQ(Command({"xdotool", "key", "1"}), 0);
  EXPECT_EQ(Shown(window, 14, 60, "31"), "31");
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
  std::filesystem::remove(Path("TALMERK!.TXT"));

  WriteUnits(Path("GAME_1/TALMERK.DAT"), 2700);
  Run("2 d");
  const std::string slot2 = ReadFile("TALMERK!.TXT");
  std::filesystem::remove(Path("TALMERK!.TXT"));
  talmerk = StartTalmerk({}, "", FileSizeLimit(10240));
  ASSERT_NE(window, 0u);
  ASSERT_EQ(Command({"xdotool", "key", "d"}), 0);
  EXPECT_EQ(Shown(window, 14, 60, "64"), "64");
  ASSERT_EQ(Command({"xdotool", "key", "2"}), 0);
  EXPECT_EQ(Shown(window, 14, 60, "32"), "32");
  ASSERT_EQ(Command({"xdotool", "key", "d"}), 0);
  EXPECT_EQ(Shown(window, 14, 60, "64"), "64");
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
  EXPECT_TRUE(ReadFile("TALMERK!.TXT") == slot2);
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
      // Ctrl and Alt with other keys give the PC's codes too.
      {"ctrl+Return", "A "}, {"ctrl+bracketright", "1D"}, {"alt+1", "78"},
      // Character E0h comes as 0 and its key's scan code, as from the BIOS,
      // never as E0: xdotool types it on a spare key that SDL reads as "/".
      {"Greek_alpha", "35"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Command({"xdotool", "key", c.key}), 0);
    const std::vector<std::uint8_t> shown = WaitForText(x11, window, 14, 60, c.code);
    EXPECT_EQ(TextOf(Indices(shown).data(), 14, 60, 2), c.code);
    // Between two cases a key that none of them shows, so that a key that
    // shows nothing leaves "3F" and fails.
    EXPECT_EQ(Command({"xdotool", "key", "question"}), 0);
    WaitForText(x11, window, 14, 60, "3F");
  }
  // With NumLock on the keypad types digits, and with Shift moves again.
  EXPECT_EQ(Command({"xdotool", "key", "Num_Lock", "KP_7"}), 0);
  EXPECT_EQ(TextOf(Indices(WaitForText(x11, window, 14, 60, "37")).data(), 14, 60, 2), "37");
  EXPECT_EQ(Command({"xdotool", "key", "KP_Home"}), 0);
  EXPECT_EQ(TextOf(Indices(WaitForText(x11, window, 14, 60, "47")).data(), 14, 60, 2), "47");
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
  EXPECT_EQ(TextOf(Indices(WaitForText(x11, window, 14, 60, "78")).data(), 14, 60, 2), "78");  // not Alt+X
  XDestroyWindow(x11, other);
  XSync(x11, False);
  EXPECT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
}

// A key held down since before the window had the keyboard (ESC held while
// it opens) was pressed for another window: neither it nor its repeats
// count, until it is let go.
TEST_F(RealWindow, AKeyHeldWhileTheWindowOpensIsNotPressedInIt) {
  // Repeats from 10 ms on, every 20 ms, as long as the key is down.
  unsigned delay = 0, interval = 0;
  ASSERT_TRUE(XkbGetAutoRepeatRate(x11, XkbUseCoreKbd, &delay, &interval));
  ASSERT_TRUE(XkbSetAutoRepeatRate(x11, XkbUseCoreKbd, 10, 20));
  XSync(x11, False);
  EXPECT_EQ(Command({"xdotool", "keydown", "Escape"}), 0);
  const pid_t talmerk = StartTalmerk();
  EXPECT_EQ(Command({"xdotool", "key", "x"}), 0);
  EXPECT_EQ(TextOf(Indices(WaitForText(x11, window, 14, 60, "78")).data(), 14, 60, 2), "78");
  EXPECT_EQ(Command({"xdotool", "keyup", "Escape"}), 0);
  XkbSetAutoRepeatRate(x11, XkbUseCoreKbd, delay, interval);
  XSync(x11, False);
  EXPECT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
}

TEST_F(RealWindow, TheKeyboardLayoutDecidesTheCharacter) {
  ASSERT_EQ(Command({"setxkbmap", "-display", displayName, "de"}), 0);
  const pid_t talmerk = StartTalmerk();
  // On a German keyboard y is where z is on an American one.
  EXPECT_EQ(Command({"xdotool", "key", "y"}), 0);
  const std::vector<std::uint8_t> shown = WaitForText(x11, window, 14, 60, "79");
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
  const std::vector<std::uint8_t> shown = WaitForText(x11, window, 14, 60, "33");
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
  ASSERT_EQ(Command({TALMERK_REPLAY, "--dir", dir, "--keys", "3", "--screenshot", Path("replay.png")}), 0);
  EXPECT_TRUE(ReadPngRgb(Path("replay.png")) == shown) << "the window differs from the replay's screenshot";
}

// A slot folder or a slot file as the argument means its game folder, as
// when dropped on the window.
TEST_F(RealWindow, ASlotFileOrFolderArgumentOpensItsGameFolder) {
  ASSERT_EQ(Command({TALMERK_REPLAY, "--dir", dir, "--screenshot", Path("replay.png")}), 0);
  const std::vector<std::uint8_t> expected = ReadPngRgb(Path("replay.png"));
  for (const std::string& argument : {Path("GAME_3/TALMERK.DAT"), Path("GAME_7"), std::string("GAME_2/TALMERK.DAT")}) {
    SCOPED_TRACE(argument);
    const pid_t talmerk = StartTalmerk({argument});
    ASSERT_NE(window, 0u);
    EXPECT_EQ(WindowName(x11, window), "TALMERK - " + dir);
    EXPECT_TRUE(WaitForPicture(window, 10s, [&](const std::vector<std::uint8_t>& rgb) { return rgb == expected; }) ==
                expected);
    ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
    EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
  }
}

// The game folder of one run is where the next one opens, when that starts
// in a folder without save folders; one with save folders of its own, or an
// argument, wins.
TEST_F(RealWindow, ASecondStartInAnEmptyFolderOpensTheFolderOfTheFirst) {
  const std::string empty = Path("empty"), other = Path("other");
  std::filesystem::create_directories(empty);
  std::filesystem::create_directories(other + "/GAME_4");
  const auto opens = [this](const std::vector<std::string>& arguments, const std::string& folder) {
    const pid_t talmerk = StartTalmerk(arguments, folder);
    const std::string title = WindowName(x11, window);
    EXPECT_EQ(Command({"xdotool", "key", "Escape"}), 0);
    EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
    return title;
  };
  EXPECT_EQ(opens({}, empty), "TALMERK - " + empty + kNoSaveFoldersHint);
  EXPECT_EQ(opens({}, dir), "TALMERK - " + dir);
  EXPECT_EQ(opens({}, empty), "TALMERK - " + dir);
  EXPECT_EQ(opens({empty}, dir), "TALMERK - " + empty + kNoSaveFoldersHint);
  EXPECT_EQ(opens({}, other), "TALMERK - " + other);
  EXPECT_EQ(opens({}, empty), "TALMERK - " + other);

  // And it shows there what a start there shows.
  ASSERT_EQ(Command({TALMERK_REPLAY, "--dir", other, "--screenshot", Path("replay.png")}), 0);
  const std::vector<std::uint8_t> expected = ReadPngRgb(Path("replay.png"));
  const pid_t talmerk = StartTalmerk({}, empty);
  ASSERT_NE(window, 0u);
  EXPECT_TRUE(WaitForPicture(window, 10s, [&](const std::vector<std::uint8_t>& rgb) { return rgb == expected; }) ==
              expected);
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
}

// D says in the title where the report is being written, or why it is not,
// until the next key.
TEST_F(RealWindow, TheTitleSaysWhatCameOfD) {
  std::filesystem::create_directory(Path("empty"));
  pid_t talmerk = StartTalmerk({}, "", HeldToPermissions);
  ASSERT_NE(window, 0u);
  const std::string report = Path("TALMERK!.TXT");
  const auto titleAfter = [this](const char* key, const std::string& title, bool whole = true) {
    EXPECT_EQ(Command({"xdotool", "key", key}), 0);
    return WaitForTitle(x11, window, title, whole);
  };
  EXPECT_EQ(titleAfter("d", "TALMERK - report being written to " + report),
            "TALMERK - report being written to " + report);
  EXPECT_EQ(titleAfter("Tab", "TALMERK - " + dir), "TALMERK - " + dir);
  EXPECT_NE(ReadFile("TALMERK!.TXT"), "");

  std::filesystem::remove(report);
  std::filesystem::create_symlink(Path("elsewhere.txt"), report);
  const std::string link = "TALMERK - report not written: " + report + ": a link, which is not followed";
  EXPECT_EQ(titleAfter("d", link), link);
  EXPECT_EQ(titleAfter("Tab", "TALMERK - " + dir), "TALMERK - " + dir);
  std::filesystem::remove(report);
  {
    ReadOnlyFolder readOnly(dir);
    const std::string refused = titleAfter("d", "TALMERK - report not written: " + report + ": ", false);
    EXPECT_TRUE(refused.ends_with(std::strerror(EACCES)) || refused.ends_with(std::strerror(EPERM))) << refused;
    EXPECT_EQ(titleAfter("Tab", "TALMERK - " + dir), "TALMERK - " + dir);
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(report)));
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");

  talmerk = StartTalmerk({Path("empty")});
  ASSERT_NE(window, 0u);
  EXPECT_EQ(titleAfter("d", "TALMERK - report not written: no save folders here"),
            "TALMERK - report not written: no save folders here");
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
  EXPECT_EQ(ReadFile("empty/TALMERK!.TXT"), "<missing>");
}

TEST_F(RealWindow, TheTitleSaysWhenAFolderHoldsNoSaveFolders) {
  const std::string empty = Path("empty");
  std::filesystem::create_directory(empty);
  std::filesystem::create_directory(empty + "/GAME_11");  // not a slot
  const pid_t talmerk = StartTalmerk({}, empty);
  ASSERT_NE(window, 0u);
  EXPECT_EQ(WindowName(x11, window), "TALMERK - " + empty + kNoSaveFoldersHint);
  // A slot folder the game makes later takes the hint away, without a key.
  std::filesystem::create_directory(empty + "/game_4");
  EXPECT_EQ(WaitForTitle(x11, window, "TALMERK - " + empty), "TALMERK - " + empty);
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
}

// A folder whose name is not UTF-8 is still named in the title that window
// managers show, its stray bytes as U+FFFD.
TEST_F(RealWindow, TheTitleNamesAFolderWhoseNameIsNotUtf8) {
  const std::string latin1 = Path("caf\xE9");
  std::filesystem::create_directory(latin1);
  const pid_t talmerk = StartTalmerk({}, latin1);
  ASSERT_NE(window, 0u);
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  XGetWindowProperty(x11, window, XInternAtom(x11, "_NET_WM_NAME", False), 0, 1024, False,
                     XInternAtom(x11, "UTF8_STRING", False), &type, &format, &items, &after, &data);
  const std::string title = data ? reinterpret_cast<const char*>(data) : "";
  if (data) XFree(data);
  EXPECT_EQ(title, "TALMERK - " + Path("caf\xEF\xBF\xBD") + kNoSaveFoldersHint);
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
}

// The number row selects the slots where the layout has other characters on
// it (AZERTY), with or without Shift and after a dead key; where it has the
// digits, it types what the layout types: Shift with it is no slot key.
TEST_F(RealWindow, TheNumberRowGivesItsDigitsOnEveryLayout) {
  struct Press {
    std::vector<std::string> keys;
    const char* code;
    const char* token;
  };
  const struct {
    const char* layout;
    std::vector<Press> presses;
  } layouts[] = {
      {"us", {{{"2"}, "32", "2"}, {{"shift+1"}, "21", "!"}, {{"shift+2"}, "40", "@"}, {{"shift+0"}, "29", ")"}}},
      {"fr",
       {{{"quotedbl"}, "33", "3"},  // the key with the 3
        {{"eacute"}, "32", "2"},
        {{"shift+quotedbl"}, "33", "3"},
        {{"agrave"}, "30", "0"},
        {{"a"}, "61", "a"},  // where q is on an American keyboard
        {{"dead_circumflex", "parenleft"}, "35", "5"},
        {{"ctrl+a"}, "1 ", "0x01"}}},
      {"de", {{{"3"}, "33", "3"}, {{"shift+1"}, "21", "!"}, {{"shift+3"}, "15", "0x15"}, {{"shift+0"}, "3D", "="}}},
  };
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.layout);
    ASSERT_EQ(Command({"setxkbmap", "-display", displayName, layout.layout}), 0);
    const pid_t talmerk = StartTalmerk();
    ASSERT_NE(window, 0u);
    std::string tokens;
    std::vector<std::uint8_t> shown;
    for (const Press& press : layout.presses) {
      SCOPED_TRACE(press.keys.back());
      std::vector<std::string> command{"xdotool", "key", "--delay", "40"};
      command.insert(command.end(), press.keys.begin(), press.keys.end());
      EXPECT_EQ(Command(command), 0);
      EXPECT_EQ(TextOf(Indices(WaitForText(x11, window, 14, 60, press.code)).data(), 14, 60, 2), press.code);
      // A Tab after each, so that a key that shows nothing cannot pass.
      EXPECT_EQ(Command({"xdotool", "key", "Tab"}), 0);
      shown = WaitForText(x11, window, 14, 60, "9 ");
      tokens += std::string(press.token) + " TAB ";
    }
    EXPECT_EQ(Command({"xdotool", "key", "Escape"}), 0);
    EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
    ASSERT_EQ(Command({TALMERK_REPLAY, "--dir", dir, "--keys", tokens, "--screenshot", Path("replay.png")}), 0);
    EXPECT_TRUE(ReadPngRgb(Path("replay.png")) == shown) << "the window differs from the replay's screenshot";
  }
  EXPECT_EQ(Command({"setxkbmap", "-display", displayName, "us"}), 0);
}

// PrintScreen writes the replay's screenshot into the pictures folder and
// says so in the title until the next key; the viewer never sees the key.
TEST_F(RealWindow, PrintScreenSavesThePictureInThePicturesFolder) {
  std::filesystem::create_directories(Path("Bilder"));
  PicturesIn("Bilder");
  const pid_t talmerk = StartTalmerk();
  ASSERT_NE(window, 0u);
  EXPECT_EQ(WindowName(x11, window), "TALMERK - ~");
  ASSERT_EQ(Command({"xdotool", "key", "3"}), 0);
  WaitForText(x11, window, 14, 60, "33");
  ASSERT_EQ(Command({"xdotool", "key", "Print"}), 0);
  const std::string saved = WaitForTitle(x11, window, "TALMERK - screenshot saved as ~/Bilder/", false);
  EXPECT_EQ(TextOf(Indices(Grab(x11, window).rgb).data(), 14, 60, 2), "33") << "PrintScreen reached the viewer";
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(Path("Bilder")))
    files.push_back(entry.path().filename().string());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(saved, "TALMERK - screenshot saved as ~/Bilder/" + files[0]);
  EXPECT_TRUE(std::regex_match(files[0], std::regex("talmerk-20[0-9]{6}-[0-9]{6}\\.png"))) << files[0];

  PicturesIn("gone");
  ASSERT_EQ(Command({"xdotool", "key", "Print"}), 0);
  const std::string failed = WaitForTitle(x11, window, "TALMERK - screenshot not saved: ~/gone/talmerk-", false);
  EXPECT_TRUE(failed.ends_with(".png: No such file or directory")) << failed;
  ASSERT_EQ(Command({"xdotool", "key", "Tab"}), 0);
  EXPECT_EQ(WaitForTitle(x11, window, "TALMERK - ~"), "TALMERK - ~");
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");

  ASSERT_EQ(Command({TALMERK_REPLAY, "--dir", dir, "--keys", "3", "--screenshot", Path("replay.png")}), 0);
  EXPECT_EQ(ReadFile("Bilder/" + files[0]), ReadFile("replay.png"));
}

// Under openbox with its default key bindings, which keep PrintScreen for a
// screenshot tool of its own, Ctrl+F5 saves the picture as PrintScreen does.
TEST_F(RealWindow, CtrlF5SavesThePictureWhereTheDesktopTakesPrintScreen) {
  struct Manager {
    pid_t pid = Spawn({"openbox", "--config-file", "/etc/xdg/openbox/rc.xml"});
    ~Manager() {
      kill(pid, SIGTERM);
      Wait(pid, 5s);
    }
  } openbox;
  ASSERT_TRUE(AwaitWindowManager(x11)) << "openbox did not come up";
  std::filesystem::create_directories(Path("Pictures"));
  PicturesIn("Pictures");
  const pid_t talmerk = StartTalmerk();
  ASSERT_NE(window, 0u);
  ASSERT_EQ(Command({"xdotool", "key", "3"}), 0);
  WaitForText(x11, window, 14, 60, "33");
  ASSERT_EQ(Command({"xdotool", "key", "ctrl+F5"}), 0);
  const std::string saved = WaitForTitle(x11, window, "TALMERK - screenshot saved as ~/Pictures/", false);
  EXPECT_EQ(Shown(window, 14, 60, "33"), "33") << "Ctrl+F5 reached the viewer";
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(Path("Pictures")))
    files.push_back(entry.path().filename().string());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(saved, "TALMERK - screenshot saved as ~/Pictures/" + files[0]);
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
  ASSERT_EQ(Command({TALMERK_REPLAY, "--dir", dir, "--keys", "3", "--screenshot", Path("replay.png")}), 0);
  EXPECT_EQ(ReadFile("Pictures/" + files[0]), ReadFile("replay.png"));
}

// A picture never takes the place of a file: a name taken by a file, a link
// or an earlier picture of the same second gets -2, -3 and so on; on a full
// disk nothing is left behind, nothing the user had is touched, and the
// title says why.
TEST_F(RealWindow, PrintScreenNeverReplacesAFile) {
  const std::string pictures = Path("Bilder");
  std::filesystem::create_directories(pictures);
  PicturesIn("Bilder");
  const SmallDisk disk(pictures);
  TakenPictureNames names(pictures, Path("outside"));

  const pid_t talmerk = StartTalmerk();
  ASSERT_NE(window, 0u);
  ASSERT_EQ(Command({"xdotool", "key", "3"}), 0);
  WaitForText(x11, window, 14, 60, "33");
  ASSERT_EQ(Command({"xdotool", "key", "Print", "Print"}), 0);
  const std::vector<std::string> saved = names.WaitForAdded(2);
  ASSERT_EQ(saved.size(), 2u) << WindowName(x11, window);
  ASSERT_EQ(Command({TALMERK_REPLAY, "--dir", dir, "--keys", "3", "--screenshot", Path("replay.png")}), 0);
  for (const std::string& name : saved) {
    EXPECT_TRUE(std::regex_match(name, std::regex("talmerk-20[0-9]{6}-[0-9]{6}-[23]\\.png"))) << name;
    EXPECT_EQ(ReadFile("Bilder/" + name), ReadFile("replay.png")) << name;
  }
  EXPECT_EQ(WaitForTitle(x11, window, "TALMERK - screenshot saved as ~/Bilder/" + saved[1]),
            "TALMERK - screenshot saved as ~/Bilder/" + saved[1]);
  EXPECT_TRUE(names.Unchanged()) << "a file or link was touched";

  if (disk.mounted) {
    names.FillUp();
    ASSERT_EQ(Command({"xdotool", "key", "Print"}), 0);
    const std::string failed = WaitForTitle(x11, window, "TALMERK - screenshot not saved: ~/Bilder/talmerk-", false);
    EXPECT_TRUE(failed.ends_with(".png: No space left on device")) << failed;
    EXPECT_EQ(names.Added(), std::vector<std::string>{});
    EXPECT_TRUE(names.Unchanged()) << "a file or link was touched";
  } else {
    std::cout << "[   NOTE   ] no full disk: only root may mount a small one\n";
  }
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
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
  WaitForText(x11, window, 14, 60, "33");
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
    const std::vector<std::uint8_t> expected = ReadPngRgb(Path("replay.png"));
    EXPECT_TRUE(DropFile(x11, window, c.dropped)) << "the drop was not taken";
    EXPECT_EQ(WaitForTitle(x11, window, "TALMERK - " + c.folder), "TALMERK - " + c.folder);
    std::vector<std::uint8_t> shown;
    for (const auto end = Clock::now() + 10s; Clock::now() < end && shown != expected;
         std::this_thread::sleep_for(20ms))
      shown = Grab(x11, window).rgb;
    EXPECT_TRUE(shown == expected) << "the window differs from the replay started there";
  }
  EXPECT_TRUE(DropFile(x11, window, Path("notes.txt")));
  EXPECT_EQ(WaitForTitle(x11, window, "TALMERK - notes.txt is no game folder"), "TALMERK - notes.txt is no game folder");
  ASSERT_EQ(Command({"xdotool", "key", "Tab"}), 0);  // the folder of the last drop that was one
  EXPECT_EQ(WaitForTitle(x11, window, "TALMERK - " + other), "TALMERK - " + other);
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
}

// A folder dropped while a load waits for a save: the load, and the report
// that D began, finish in the folder they began in; only then does the viewer
// start again in the folder dropped.
TEST_F(RealWindow, ADropWhileALoadWaitsTakesEffectAfterTheLoad) {
  const std::string other = Path("other");
  std::filesystem::create_directories(other + "/GAME_1");
  std::filesystem::copy_file(Path("GAME_5/TALMERK.DAT"), other + "/GAME_1/TALMERK.DAT");
  Run("d");
  const std::string report = ReadFile("TALMERK!.TXT");
  std::filesystem::remove(Path("TALMERK!.TXT"));
  ASSERT_EQ(Command({TALMERK_REPLAY, "--dir", other, "--screenshot", Path("replay.png")}), 0);
  const std::vector<std::uint8_t> expected = ReadPngRgb(Path("replay.png"));
  const pid_t talmerk = StartTalmerk();
  ASSERT_NE(window, 0u);
  {
    const EndlessSave save(Path("GAME_1/TALMERK.DAT"));
    ASSERT_EQ(Command({"xdotool", "key", "d"}), 0);
    EXPECT_TRUE(DropFile(x11, window, other)) << "the drop was not taken";
    EXPECT_EQ(WaitForTitle(x11, window, "TALMERK - " + other), "TALMERK - " + other);
    EXPECT_TRUE(WaitForPicture(window, 10s, [&](const auto& rgb) { return rgb == expected; }) == expected)
        << "the window differs from the replay started in the folder dropped";
  }
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
  EXPECT_NE(report, "");
  EXPECT_TRUE(ReadFile("TALMERK!.TXT") == report) << "the report has other units than its folder's:\n"
                                                   << ReadFile("TALMERK!.TXT");
  EXPECT_FALSE(std::filesystem::exists(other + "/TALMERK!.TXT"));
}

// A game folder that cannot be entered, dropped, is told in the title, and
// the viewer goes on where it was.
TEST_F(RealWindow, ADroppedFolderThatCannotBeEnteredChangesNothing) {
  const std::string locked = Path("locked");
  std::filesystem::create_directories(locked + "/GAME_1");
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const pid_t talmerk = StartTalmerk({}, "", HeldToPermissions);
  ASSERT_NE(window, 0u);
  ASSERT_EQ(Command({"xdotool", "key", "3"}), 0);
  const std::vector<std::uint8_t> before = WaitForText(x11, window, 14, 60, "33");
  EXPECT_TRUE(DropFile(x11, window, locked)) << "the drop was not taken";
  const std::string refused = "TALMERK - cannot open " + locked + ": " + std::strerror(EACCES);
  EXPECT_EQ(WaitForTitle(x11, window, refused), refused);
  EXPECT_TRUE(Grab(x11, window).rgb == before) << "the viewer started again";
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
}

// A save that never ends delays nothing: ESC, closing the window or SIGTERM
// during the wait for it end the program at once. Once a wait for it has
// reached its limit, no later load waits for it again, and the title says
// that what is shown is still being written.
TEST_F(RealWindow, ASaveThatNeverEndsDelaysNothing) {
  pid_t talmerk = -1;
  const std::function<void()> enders[] = {
      [] { ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0); },
      [&] { CloseWindow(window); },
      [&] { kill(talmerk, SIGTERM); },
  };
  for (const auto& end : enders) {
    SCOPED_TRACE(&end - enders);
    talmerk = StartTalmerk();
    ASSERT_NE(window, 0u);
    const EndlessSave save(Path("GAME_1/TALMERK.DAT"));
    ASSERT_EQ(Command({"xdotool", "key", "1", "1", "1", "1", "1"}), 0);
    end();
    EXPECT_EQ(Wait(talmerk, 20s), 0) << ReadFile("talmerk.log");
    EXPECT_EQ(ReadFile("talmerk.log"), "") << "a wait went on to its limit";
  }

  talmerk = StartTalmerk();
  ASSERT_NE(window, 0u);
  {
    const EndlessSave save(Path("GAME_1/TALMERK.DAT"));
    ASSERT_EQ(Command({"xdotool", "key", "1"}), 0);
    const std::string unfinished = "TALMERK - the save shown is still being written";
    EXPECT_EQ(WaitForTitle(x11, window, unfinished), unfinished);
    ASSERT_EQ(Command({"xdotool", "key", "1", "1", "1", "1", "x"}), 0);
    EXPECT_EQ(Shown(window, 14, 60, "78"), "78");
    const std::string report = "TALMERK - report being written to " + Path("TALMERK!.TXT") + ", from a save still being written";
    ASSERT_EQ(Command({"xdotool", "key", "d"}), 0);
    EXPECT_EQ(WaitForTitle(x11, window, report), report);
    ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
    EXPECT_EQ(Wait(talmerk, 20s), 0);
  }
  EXPECT_EQ(ReadFile("talmerk.log"), kGaveUp) << "not one wait that gave up, then none";
}

// A stand-in for zenity on PATH: it writes its arguments one a line into
// chooser.args, waits for the file go, then answers with chooser.answer and
// the status in chooser.status.
void WriteStandInChooser(const std::string& bin, const std::string& game) {
  std::filesystem::create_directory(bin);
  std::ofstream(bin + "/zenity") << "#!/bin/sh\n"
                                 << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << game << "/chooser.args'\n"
                                 << "n=0; while [ ! -e '" << game << "/go' ] && [ $n -lt 400 ]; do /bin/sleep 0.05; n=$((n+1)); done\n"
                                 << "/bin/cat '" << game << "/chooser.answer'\n"
                                 << "exit $(/bin/cat '" << game << "/chooser.status')\n";
  std::filesystem::permissions(bin + "/zenity", std::filesystem::perms::owner_all);
}

// With no save folders the title says what to do; Ctrl+O shows its code as
// every key does and opens the system's folder chooser in the folder looked
// at, named as one argument to it whatever its characters (no shell comes
// between); the folder chosen is opened as a dropped one is, a cancel
// changes nothing, and without any chooser the title says so.
TEST_F(RealWindow, CtrlOOpensTheFolderChosenInTheSystemsChooser) {
  const std::string empty = Path("no saves; $(touch shell) 'x'");
  std::filesystem::create_directory(empty);
  WriteStandInChooser(Path("bin"), dir);
  const auto onPath = [this](const std::string& folder) {
    std::filesystem::remove_all(Path("config"));
    return [folder, config = Path("config")] {
      setenv("PATH", folder.c_str(), 1);
      setenv("XDG_CONFIG_HOME", config.c_str(), 1);  // no folder kept from the run before
      unsetenv("DBUS_SESSION_BUS_ADDRESS");          // no desktop portal: the chooser on PATH
    };
  };
  ASSERT_EQ(Command({TALMERK_REPLAY, "--dir", dir, "--keys", "TAB", "--screenshot", Path("replay.png")}), 0);
  const std::vector<std::uint8_t> expected = ReadPngRgb(Path("replay.png"));
  struct Case {
    const char* status;
    std::string answer, title;
  } cases[] = {
      {"1", "", "TALMERK - " + empty + kNoSaveFoldersHint},  // cancelled
      {"0", dir + "\n", "TALMERK - " + dir},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    std::filesystem::remove(Path("go"));
    WriteFile("chooser.status", std::vector<std::uint8_t>(c.status, c.status + 1));
    WriteFile("chooser.answer", std::vector<std::uint8_t>(c.answer.begin(), c.answer.end()));
    const pid_t talmerk = StartTalmerk({}, empty, onPath(Path("bin")));
    ASSERT_NE(window, 0u);
    EXPECT_EQ(WindowName(x11, window), "TALMERK - " + empty + kNoSaveFoldersHint);
    ASSERT_EQ(Command({"xdotool", "key", "ctrl+o"}), 0);
    EXPECT_EQ(Shown(window, 14, 60, "F "), "F ");
    WriteFile("go", {});
    // Once the chooser has gone its answer is in the queue, before the key.
    EXPECT_TRUE(AwaitNoChildren(talmerk));
    ASSERT_EQ(Command({"xdotool", "key", "Tab"}), 0);
    EXPECT_EQ(Shown(window, 14, 60, "9 "), "9 ");
    EXPECT_EQ(WaitForTitle(x11, window, c.title), c.title);
    EXPECT_EQ(ReadFile("chooser.args"),
              "--file-selection\n--directory\n--title=TALMERK: the game folder\n--filename=" + empty + "/\n");
    if (c.status[0] == '0') {
      const std::vector<std::uint8_t> shown =
          WaitForPicture(window, 10s, [&](const std::vector<std::uint8_t>& rgb) { return rgb == expected; });
      EXPECT_TRUE(shown == expected) << "the window differs from the replay started there";
    }
    ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
    EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
  }
  EXPECT_FALSE(std::filesystem::exists(empty + "/shell"));

  std::filesystem::create_directory(Path("nothing"));
  const pid_t talmerk = StartTalmerk({}, empty, onPath(Path("nothing")));
  ASSERT_NE(window, 0u);
  ASSERT_EQ(Command({"xdotool", "key", "ctrl+o"}), 0);
  const std::string none = "TALMERK - no folder chooser on this system: drop the game folder on the window";
  EXPECT_EQ(WaitForTitle(x11, window, none), none);
  EXPECT_EQ(Shown(window, 14, 60, "F "), "F ");
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
}

// Where a desktop portal runs, its file chooser is the one asked, before any
// chooser on PATH: for a folder, opening where the viewer looks; the folder
// of the URI it answers (escapes undone) is opened as a dropped one is. A
// dialog still open when the window goes is closed.
TEST_F(RealWindow, CtrlOAsksTheDesktopPortalWhereOneRuns) {
  const std::string empty = Path("empty"), game = Path("my game");
  std::filesystem::create_directory(empty);
  std::filesystem::create_directories(game + "/GAME_1");
  std::filesystem::copy_file(Path("GAME_3/TALMERK.DAT"), game + "/GAME_1/TALMERK.DAT");
  WriteStandInChooser(Path("bin"), dir);  // waits for go, which never comes
  const std::string address = "unix:path=" + Path("bus");
  const pid_t bus = Spawn({"dbus-daemon", "--session", "--nofork", "--address=" + address});
  for (const auto end = Clock::now() + 10s; !std::filesystem::exists(Path("bus")) && Clock::now() < end;)
    std::this_thread::sleep_for(10ms);
  const auto onBus = [&] {
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    setenv("PATH", Path("bin").c_str(), 1);
    setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);  // no folder kept from the run before
  };
  for (const std::string& answer : {"file://" + Path("my%20game"), std::string("never")}) {
    SCOPED_TRACE(answer);
    std::filesystem::remove(Path("portal.ready"));
    std::filesystem::remove_all(Path("config"));
    const pid_t portal =
        Spawn({TALMERK_FAKE_PORTAL, Path("portal.ready"), Path("portal.log"), answer}, "", "/dev/null", onBus);
    ASSERT_GT(WaitForBytes(Path("portal.ready")), 0u) << "the stand-in portal did not come up";
    const pid_t talmerk = StartTalmerk({}, empty, onBus);
    ASSERT_NE(window, 0u);
    ASSERT_EQ(Command({"xdotool", "key", "ctrl+o"}), 0);
    const std::string options = "title=TALMERK: the game folder\nhandle_token=talmerk_folder\ndirectory=true\n"
                                "modal=true\ncurrent_folder=" + empty + "\n";
    if (answer != "never") {
      EXPECT_EQ(WaitForTitle(x11, window, "TALMERK - " + game), "TALMERK - " + game);
      EXPECT_EQ(ReadFile("portal.log"), options);
      ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
      EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
    } else {
      for (const auto end = Clock::now() + 10s; ReadFile("portal.log") != options && Clock::now() < end;)
        std::this_thread::sleep_for(10ms);
      ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
      EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
      for (const auto end = Clock::now() + 10s; ReadFile("portal.log") == options && Clock::now() < end;)
        std::this_thread::sleep_for(10ms);
      EXPECT_EQ(ReadFile("portal.log"), options + "closed\n");
    }
    kill(portal, SIGTERM);
    Wait(portal, 5s);
  }
  EXPECT_FALSE(std::filesystem::exists(Path("chooser.args"))) << "the chooser on PATH was asked";
  kill(bus, SIGTERM);
  Wait(bus, 5s);
}

// The real zenity, as a player drives it: the folder typed into its
// location bar.
TEST_F(RealWindow, CtrlOWithZenityOpensTheFolderTypedThere) {
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/zenity")) << "zenity is not installed";
  const std::string empty = Path("empty"), home = Path("home");
  std::filesystem::create_directory(empty);
  std::filesystem::create_directory(home);
  const pid_t talmerk = StartTalmerk({}, empty, [home] {
    setenv("PATH", "/usr/bin:/bin", 1);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");  // no desktop portal, and GTK keeps its settings to itself
  });
  ASSERT_NE(window, 0u);
  ASSERT_EQ(Command({"xdotool", "key", "ctrl+o"}), 0);
  const Window chooser = WaitForTopLevelWindow(
      x11, [](const std::string& title, const XWindowAttributes&) { return title == "TALMERK: the game folder"; });
  ASSERT_NE(chooser, 0u) << "no zenity window";
  ASSERT_EQ(Command({"xdotool", "windowfocus", "--sync", std::to_string(chooser)}), 0);
  ASSERT_EQ(Command({"xdotool", "key", "ctrl+l"}), 0);
  ASSERT_EQ(Command({"xdotool", "type", dir + "/"}), 0);
  ASSERT_EQ(Command({"xdotool", "key", "Return"}), 0);
  EXPECT_EQ(WaitForTitle(x11, window, "TALMERK - " + dir), "TALMERK - " + dir);
  EXPECT_EQ(Shown(window, 3, 58, "->1"), "->1");
  ASSERT_EQ(Command({"xdotool", "windowfocus", "--sync", std::to_string(window)}), 0);
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
}

TEST_F(RealWindow, AClickOnACellIsTheReplaysClickAndTheArrowsThatWalkThere) {
  const pid_t talmerk = StartTalmerk();
  ASSERT_NE(window, 0u);
  // A black border round the picture, which stays twice the size: 60 points
  // left and right, 50 above and below.
  ASSERT_EQ(Command({"xdotool", "windowsize", "--sync", std::to_string(window), "1400", "800"}), 0);
  ASSERT_EQ(Command({"xdotool", "key", "3"}), 0);
  WaitForText(x11, window, 14, 60, "33");
  const auto click = [this](int windowX, int windowY) {
    EXPECT_EQ(Command({"xdotool", "mousemove", "--sync", "--window", std::to_string(window), std::to_string(windowX),
                       std::to_string(windowY), "click", "1"}),
              0);
  };
  const auto clickPixel = [&click](int x, int y) { click(60 + 2 * x + 1, 50 + 2 * y + 1); };
  clickPixel(120, 130);
  clickPixel(270, 90);
  // The border, and a right click on a cell, do nothing.
  click(30, 50 + 2 * 100);
  click(700, 20);
  click(700, 790);
  click(1370, 50 + 2 * 100);
  EXPECT_EQ(Command({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(60 + 2 * 300),
                     std::to_string(50 + 2 * 100), "click", "3"}),
            0);
  // A key after the clicks shows when all of them are through.
  ASSERT_EQ(Command({"xdotool", "key", "question"}), 0);
  const std::vector<std::uint8_t> shown = WaitForText(x11, window, 14, 60, "3F");
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(TextOf(Indices(shown).data(), 11, 25, 13), "40  20  2    ");
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");

  std::string arrows = "3";
  for (int i = 0; i < 168; ++i) arrows += " RIGHT";
  for (int i = 0; i < 20; ++i) arrows += " DOWN";
  for (const std::string& keys : {std::string("3 CLICK:120,130 CLICK:270,90 ?"), arrows + " ?"}) {
    SCOPED_TRACE(keys.substr(0, 30));
    ASSERT_EQ(Command({TALMERK_REPLAY, "--dir", dir, "--keys", keys, "--screenshot", Path("replay.png")}), 0);
    EXPECT_TRUE(ReadPngRgb(Path("replay.png")) == shown) << "the window differs from the replay's screenshot";
  }
}

TEST_F(RealWindow, ASavedSlotIsOnTheScreenWithinASecondAndABurstLoadsOnce) {
  const pid_t talmerk = StartTalmerk();
  ASSERT_NE(window, 0u);
  std::vector<std::uint8_t> before = WaitForText(x11, window, 3, 58, "->1");
  ASSERT_FALSE(before.empty());

  // A save in five writes 18 ms apart, as DOSBox writes at full speed, from a
  // thread of its own so that the gaps do not depend on how long a picture
  // takes: only the whole file may ever be shown. A round in which the
  // machine held the writer back as long as the quiet time says nothing and
  // is saved again.
  std::vector<std::uint8_t> shown, replayed;
  for (int round = 0;; ++round) {
    ASSERT_LT(round, 5) << "the writer was held back in every round";
    std::vector<std::vector<std::uint8_t>> units;
    for (int i = 0; i < 5; ++i) units.push_back(Record(10 * i + round + 1, 10 * i + 5, i % 4, i % 3, 2));
    std::atomic<bool> written{false}, heldBack{false};
    Clock::time_point saved;
    std::thread game([&] {
      std::ofstream save(Path("GAME_1/TALMERK.DAT"), std::ios::binary | std::ios::trunc);
      Clock::time_point last = Clock::now();
      for (const std::vector<std::uint8_t>& unit : units) {
        if (&unit != &units[0]) std::this_thread::sleep_for(18ms);
        save.write(reinterpret_cast<const char*>(unit.data()), static_cast<std::streamsize>(unit.size()));
        save.flush();
        heldBack = heldBack || Clock::now() - last > 45ms;
        last = Clock::now();
      }
      save.close();
      saved = Clock::now();
      written = true;
    });
    std::vector<std::vector<std::uint8_t>> pictures;
    while (!written) pictures.push_back(Grab(x11, window).rgb);
    game.join();
    std::vector<std::uint8_t> previous;
    shown = WaitForPicture(window, 1s, [&](const std::vector<std::uint8_t>& rgb) {
      pictures.push_back(rgb);
      const bool settled = rgb != before && rgb == previous;
      previous = rgb;
      return settled;
    });
    const auto took = Clock::now() - saved;
    // Another half second of pictures: nothing more is loaded.
    const auto calm = Clock::now() + 500ms;
    while (Clock::now() < calm) pictures.push_back(Grab(x11, window).rgb);
    if (heldBack) {
      before = pictures.back();
      continue;
    }
    EXPECT_LT(took, 1s) << "the save was not shown within a second";
    ASSERT_EQ(Command({TALMERK_REPLAY, "--dir", dir, "--screenshot", Path("replay.png")}), 0);
    replayed = ReadPngRgb(Path("replay.png"));
    // A picture seen twice in a row that is neither the old screen nor the
    // new one is a load of a part of the save.
    int partial = 0;
    for (std::size_t i = 1; i < pictures.size(); ++i)
      partial += pictures[i] == pictures[i - 1] && pictures[i] != before && pictures[i] != replayed;
    EXPECT_EQ(partial, 0) << "a part of the save was shown";
    break;
  }
  // Idle again: no processor time goes by while nothing happens.
  const long ticks = CpuTicks(talmerk);
  std::this_thread::sleep_for(1s);
  EXPECT_LE(CpuTicks(talmerk) - ticks, 2) << "busy while idle";
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
  EXPECT_TRUE(replayed == shown) << "the window differs from the replay on the new file";
}

// The game saves into another slot than the one shown: that slot is selected
// and loaded, as the replay's CHANGED:N does; several slots saved in one go
// end on the last one.
TEST_F(RealWindow, ASaveIntoAnotherSlotPutsThatSlotOnThePanels) {
  const pid_t talmerk = StartTalmerk();
  ASSERT_NE(window, 0u);
  ASSERT_EQ(Command({"xdotool", "key", "--delay", "40", "3", "Right", "Down"}), 0);
  WaitForText(x11, window, 14, 60, "50");
  struct Case {
    std::vector<int> slots;  // saved in this order, at once
    const char* tokens;      // the replay's for the same
  } cases[] = {
      {{7}, "3 RIGHT DOWN CHANGED:7"},
      {{5, 2}, "3 RIGHT DOWN CHANGED:7 TAB CHANGED:5 CHANGED:2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tokens);
    for (const int slot : c.slots)
      std::filesystem::copy_file(Path("GAME_9/TALMERK.DAT"), Path("GAME_" + std::to_string(slot) + "/TALMERK.DAT"),
                                 std::filesystem::copy_options::overwrite_existing);
    const auto saved = Clock::now();
    ASSERT_EQ(Command({TALMERK_REPLAY, "--dir", dir, "--keys", c.tokens, "--screenshot", Path("replay.png")}), 0);
    const std::vector<std::uint8_t> expected = ReadPngRgb(Path("replay.png"));
    const std::vector<std::uint8_t> shown =
        WaitForPicture(window, 10s, [&](const std::vector<std::uint8_t>& rgb) { return rgb == expected; });
    EXPECT_TRUE(shown == expected) << "the window differs from the replay's " << c.tokens;
    EXPECT_LT(Clock::now() - saved, 1s) << "the save was not on the panels within a second";
    // The title says why, until the next key.
    std::string title;
    EXPECT_TRUE(WaitForSaveFollowedTitle(x11, window, c.slots.back(), title)) << title;
    ASSERT_EQ(Command({"xdotool", "key", "Tab"}), 0);
    EXPECT_EQ(WaitForTitle(x11, window, "TALMERK - " + dir), "TALMERK - " + dir);
  }
  // A save into the slot shown moves nothing: the title stays.
  std::filesystem::copy_file(Path("GAME_3/TALMERK.DAT"), Path("GAME_2/TALMERK.DAT"),
                             std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(Command({TALMERK_REPLAY, "--dir", dir, "--keys", "3 RIGHT DOWN CHANGED:7 TAB CHANGED:5 CHANGED:2 TAB CHANGED:2",
                     "--screenshot", Path("replay.png")}), 0);
  const std::vector<std::uint8_t> expected = ReadPngRgb(Path("replay.png"));
  EXPECT_TRUE(WaitForPicture(window, 10s, [&](const std::vector<std::uint8_t>& rgb) { return rgb == expected; }) ==
              expected);
  EXPECT_EQ(WindowName(x11, window), "TALMERK - " + dir);
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
}

TEST_F(RealWindow, ASlotFolderMadeLaterInAnyCaseIsWatched) {
  const pid_t talmerk = StartTalmerk();
  ASSERT_NE(window, 0u);
  WaitForText(x11, window, 3, 58, "->1");
  const auto expectRow10 = [this](const std::string& text) {
    const std::vector<std::uint8_t> shown = WaitForText(x11, window, 12, 58, text);
    EXPECT_EQ(TextOf(Indices(shown).data(), 12, 58, static_cast<int>(text.size())), text);
  };
  // A save there is the newest: its slot is selected.
  std::filesystem::create_directory(Path("game_10"));
  WriteFile("game_10/talmerk.dat", Record(5, 5, 0, 1, 2));
  ASSERT_TRUE(SetModified(Path("game_10/talmerk.dat"), 2003, 4, 5, 6, 7, 8));
  expectRow10("->10 5-APR-2003 6:7");
  // The new folder's file is watched too, also after a rename.
  std::filesystem::rename(Path("game_10"), Path("Game_10"));
  ASSERT_TRUE(SetModified(Path("Game_10/talmerk.dat"), 2004, 5, 6, 7, 8, 9));
  expectRow10("->10 6-MAY-2004 7:8");
  std::filesystem::remove_all(Path("Game_10"));
  expectRow10("->10                 ");
  ASSERT_EQ(Command({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(Wait(talmerk, 10s), 0) << ReadFile("talmerk.log");
}

}  // namespace
