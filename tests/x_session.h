#pragma once
// Programs as processes and on a private X server: starting the server,
// spawning programs on it, finding their windows and reading their pictures.
#include "tests/session.h"  // before Xlib, whose macros clash with GoogleTest

#include <X11/Xlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

// What the window programs' title adds after a folder without save folders.
inline constexpr char kNoSaveFoldersHint[] = " (no save folders: drop the game folder here or press Ctrl+O)";

// The display that Spawn gives its programs, set by StartXvfb.
extern std::string displayName;

// Starts Xvfb with one screen ("1600x1000x24") and sets displayName; -1 if
// it does not come up.
pid_t StartXvfb(const std::string& screen);

// A private X server and one connection to it, on which X errors are no
// reason to stop: a window may go away while it is looked at.
struct PrivateDisplay {
  // False, with nothing left running, when the server or the connection
  // does not come up.
  bool Start(const std::string& screen);
  // Closes the connection and ends the server. Not left to a destructor: a
  // forked test process that exits must not end the server.
  void Stop();
  pid_t server = -1;
  Display* x11 = nullptr;
};

// The outermost window around window below the root: the frame.
Window FrameOf(Display* x11, Window window);
// Waits until a window manager just started frames windows; false if it
// does not come.
bool AwaitWindowManager(Display* x11);

// A suite of window tests on one private X server of 1600 by 1000 pixels,
// suiteDisplay (there for the suite's helpers too), each test in a scratch
// copy of the demo game folder.
extern Display* suiteDisplay;
class WindowSuite : public ScratchGame {
 public:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

 protected:
  void SetUp() override;
};

// Starts argv in directory with the private display; output goes to log.
// prepare runs in the child just before the program starts.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& directory = "",
            const std::string& log = "/dev/null", const std::function<void()>& prepare = {});
// The exit status, or -1 (and the process killed) when it does not end in time.
int Wait(pid_t pid, std::chrono::milliseconds limit);
int Command(const std::vector<std::string>& argv);

// Whether the window says it belongs to the process (_NET_WM_PID, as SDL
// and Wine set it).
bool OwnedBy(Display* x11, Window window, pid_t pid);
// The window's title (WM_NAME), or "".
std::string WindowName(Display* x11, Window window);
// The program's mapped window, with or without a window manager's frame
// around it, once its title starts with "TALMERK"; 0 if none comes.
Window WaitForWindowOf(Display* x11, pid_t pid);
// The program's window straight below the root, mapped or not, once its title
// starts with titleStart: what a window manager that has not taken it yet
// sees; 0 if none comes.
Window WaitForUnmanagedWindowOf(Display* x11, pid_t pid, const std::string& titleStart);

// The first mapped window straight below the root whose title and
// attributes fit, once one comes; 0 if none does.
Window WaitForTopLevelWindow(Display* x11,
                             const std::function<bool(const std::string& title, const XWindowAttributes&)>& fits);

// Drags path onto the middle of target and drops it there, as a file manager
// does (the XDND protocol, version 5); true once the target says it is done.
bool DropFile(Display* x11, Window target, const std::string& path);

// What ulimit -f does in a shell, for Spawn's prepare: no file may grow past
// bytes.
std::function<void()> FileSizeLimit(rlim_t bytes);
// Takes write permission on a folder away while it lives: its mode, and
// where the process may (root, on a file system that has it) the immutable
// attribute, which holds for root and for Wine's server too.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::string& folder);
  ~ReadOnlyFolder();
  // For root, whether even root cannot write there now.
  bool ForRootToo() const { return immutable; }

 private:
  std::string folder;
  mode_t mode = 0755;
  bool immutable = false;
};
// For Spawn's prepare: a program started by root is held to the files'
// permissions as anyone else is.
void HeldToPermissions();

// A save that never ends: its writer appends a record of zero bytes, which
// is no unit, every 5 ms and keeps the file open until it is destroyed.
class EndlessSave {
 public:
  explicit EndlessSave(const std::string& path);
  ~EndlessSave();

 private:
  void Append();
  const int fd;
  std::atomic<bool> stop{false};
  std::thread writer;
};
// Waits until the process has no child processes left, not even one that
// has ended and is not reaped yet; false if that does not come.
bool AwaitNoChildren(pid_t pid);

// The report a program writes into the FIFO of reader (opened for reading,
// not blocking), to its end; once its first bytes have come, the program is
// sent a hangup, while the rest of a report larger than the pipe is still to
// be written. hungUp tells whether it was.
std::string ReadReportHangingUp(int reader, pid_t pid, bool& hungUp);

// Waits until the file at path has something in it; its size then, or 0.
std::size_t WaitForBytes(const std::string& path);
// One line of text, ended by a line break, without any other control character.
bool IsOneLine(const std::string& text);

// A window's picture: the screen's 640 by 350 pixels as RGB, scaled back
// down from the window, where it stands centred on black at a whole scale;
// rgb is empty when the window shows no such picture.
struct Picture {
  int scale = 0, left = 0, top = 0;
  std::vector<std::uint8_t> rgb;
};
Picture Grab(Display* x11, Window window);
// The colour indices of an RGB picture of the 16 colours, for reading its text.
std::vector<std::uint8_t> Indices(const std::vector<std::uint8_t>& rgb);
// Waits until the window shows text at (row, column); returns the last picture.
std::vector<std::uint8_t> WaitForText(Display* x11, Window window, int row, int column, const std::string& text);
// Waits until the window's title is expected, or with whole false starts with
// it; returns the last title.
std::string WaitForTitle(Display* x11, Window window, const std::string& expected, bool whole = true);

// Waits until the window's title says that a save into slot took the panels
// there ("slot 7 saved 14:02" after "TALMERK - "), at a time of day between
// the call and its end; false, with the last title in title, if it does not.
bool WaitForSaveFollowedTitle(Display* x11, Window window, int slot, std::string& title);

// A small disk of its own at folder (a tmpfs), where the system lets the
// test mount one (root only); unmounted at the end.
struct SmallDisk {
  explicit SmallDisk(const std::string& folder);
  ~SmallDisk();
  std::string folder;
  bool mounted;
};

// Every screenshot name of the next minutes, in UTC, taken in folder: by a
// file, or by a link to the file outside; and the files that came since.
class TakenPictureNames {
 public:
  TakenPictureNames(const std::string& folder, const std::string& outside);
  // Whether every file and link is as it was, the one outside too.
  bool Unchanged() const;
  // The names that came since, in order; with count, once that many are there.
  std::vector<std::string> Added() const;
  std::vector<std::string> WaitForAdded(std::size_t count) const;
  // The files that came since are deleted, and the folder's disk (a small
  // one) is filled up to the last byte by a file filler, which counts as one
  // that was there.
  void FillUp();

 private:
  std::string folder, outside;
  std::map<std::string, std::string> before;  // name: the file's bytes, or the link's target
};
