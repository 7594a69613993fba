// GoogleTest before Xlib, whose macros clash with it.
#include "tests/session.h"
#include "tests/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/backend.h"

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// StartXvfb sets this once the server has reported its number, and Spawn exports it to children as
// DISPLAY. Starting another server replaces it, so programs spawned later go to the newer one.
std::string displayName;

// Xvfb picks a free display number itself and reports it through the pipe, so no number has to be
// guessed. The caller owns the returned process and has to end it; -1 means the pipe failed or no
// number came.
pid_t StartXvfb(const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t server = fork();
  if (server == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // no X server outlives a test that died
    close(fds[0]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    // The pipe's write end has no close-on-exec flag, so it survives the exec and can be passed by
    // number.
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's copy still open, a server that failed to start would never show as end of
  // file, and the poll would sit out its 15 seconds.
  close(fds[1]);
  // The number and its line end come in two writes, and the server dies if
  // the pipe is closed between them: read up to the line end.
  char number[16] = {};
  std::size_t got = 0;
  pollfd ready{fds[0], POLLIN, 0};
  // At most 15 of the 16 bytes are filled, so the text stays zero-terminated. The 15 seconds apply
  // to each wait for more bytes, not to the whole loop.
  while (got < sizeof number - 1 && !std::memchr(number, '\n', got) && poll(&ready, 1, 15000) == 1) {
    const ssize_t n = read(fds[0], number + got, sizeof number - 1 - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fds[0]);
  if (number[0] == '\0') {
    kill(server, SIGTERM);
    Wait(server, 5s);
    return -1;
  }
  // The cut falls at the line end, or at the terminating zero if none came: "99" and a line end
  // give ":99".
  displayName = ":" + std::string(number, std::strcspn(number, "\n"));
  return server;
}

// The server is stored before the connection is tried, so that Stop can end it when the connection
// fails.
bool PrivateDisplay::Start(const std::string& screen) {
  server = StartXvfb(screen);
  if (server > 0) x11 = XOpenDisplay(displayName.c_str());
  if (!x11) {
    Stop();
    return false;
  }
  // Xlib's default handler ends the process on a protocol error. Windows of other programs can
  // vanish between being listed and being queried, so errors are swallowed here and callers go by
  // the return values. The handler applies to the whole process.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  return true;
}

// The connection is closed while the server still runs, because Xlib exits the process when it
// finds its connection broken. Both members are reset, so a second call does nothing.
void PrivateDisplay::Stop() {
  if (x11) XCloseDisplay(x11);
  x11 = nullptr;
  if (server > 0) {
    kill(server, SIGTERM);
    Wait(server, 10s);
  }
  server = -1;
}

namespace {

PrivateDisplay suiteServer;

}  // namespace

// Borrowed from suiteServer, which closes it. It is null before the suite's server has started and
// after it has stopped.
Display* suiteDisplay = nullptr;

void WindowSuite::SetUpTestSuite() {
  ASSERT_TRUE(suiteServer.Start("1600x1000x24")) << "no private X server";
  suiteDisplay = suiteServer.x11;
}

void WindowSuite::TearDownTestSuite() {
  suiteServer.Stop();
  suiteDisplay = nullptr;
}

void WindowSuite::SetUp() {
  ScratchGame::SetUp();
  std::filesystem::copy(TALMERK_DEMO_DIR, dir, std::filesystem::copy_options::recursive);
}

// Climbs until the parent is the root. With root, frame and client nested in that order, the
// client yields the frame; a window straight below the root yields itself, which is how
// AwaitWindowManager tells that nothing framed its probe.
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

bool AwaitWindowManager(Display* x11) {
  // The window manager is ready once it frames a window: a probe.
  const Window probe = XCreateSimpleWindow(x11, DefaultRootWindow(x11), 0, 0, 10, 10, 0, 0, 0);
  XMapWindow(x11, probe);
  XFlush(x11);
  bool framed = false;
  for (const auto end = Clock::now() + 20s; !framed && Clock::now() < end; std::this_thread::sleep_for(10ms))
    framed = FrameOf(x11, probe) != probe;
  XDestroyWindow(x11, probe);
  XFlush(x11);
  return framed;
}

// Returns the child's pid, which the caller reaps with Wait, or -1 if the fork failed. A child
// that cannot enter the directory exits with 126, one that cannot run the program with 127.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& directory, const std::string& log,
            const std::function<void()>& prepare) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
  // Opened after the change of directory, so a relative log path is resolved inside that
  // directory.
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(out, STDOUT_FILENO);
  dup2(out, STDERR_FILENO);
  // If the log itself landed on descriptor 1 or 2, closing it would take the output stream away.
  if (out > STDERR_FILENO) close(out);
  // Runs in the child only, so limits set or capabilities dropped here carry over the exec into
  // the program and leave the test process alone.
  if (prepare) prepare();
  setenv("DISPLAY", displayName.c_str(), 1);
  std::vector<char*> args;
  // The pointers refer to the strings in argv, which stay alive until the exec replaces the
  // process.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

// Gives the exit code, 128 plus the signal number for a child killed by a signal (SIGTERM, 15,
// gives 143), or -1 if the limit ran out.
int Wait(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  int status;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > end) {
      kill(pid, SIGKILL);
      // Blocks until the killed child is reaped, so no zombie is left behind.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(10ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// 0 is success, 127 a program that could not be run, and -1 one that was killed after 20 seconds.
int Command(const std::vector<std::string>& argv) { return Wait(Spawn(argv), 20s); }

// A window without a name gives an empty string. The name is copied because Xlib's buffer has to
// be freed.
std::string WindowName(Display* x11, Window window) {
  char* name = nullptr;
  std::string title;
  if (XFetchName(x11, window, &name) && name) title = name;
  if (name) XFree(name);
  return title;
}

// Goes by the process id that the client itself put on its window. A window without that property
// yields no items and counts as not owned. Xlib hands out 32-bit properties as an array of long,
// whatever the size of long, hence the cast.
bool OwnedBy(Display* x11, Window window, pid_t pid) {
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  const bool owned = XGetWindowProperty(x11, window, XInternAtom(x11, "_NET_WM_PID", False), 0, 1, False,
                                        XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
                     data && items == 1 && *reinterpret_cast<long*>(data) == pid;
  if (data) XFree(data);
  return owned;
}

namespace {

// Depth first below parent: a window manager puts each client in a frame.
Window FindBelow(Display* x11, Window parent, pid_t pid) {
  Window root, above, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(x11, parent, &root, &above, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    // Title, owner and visibility must hold together. Viewable means that the window and its
    // ancestors are mapped, so a client inside a frame that is not yet shown is passed over until
    // a later scan.
    if (WindowName(x11, children[i]).rfind("TALMERK", 0) == 0 && OwnedBy(x11, children[i], pid) &&
        XGetWindowAttributes(x11, children[i], &attributes) && attributes.map_state == IsViewable)
      found = children[i];
    else
      found = FindBelow(x11, children[i], pid);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

// Scans the whole tree anew every 20 ms and returns the client window itself, not its frame. 0
// means that none appeared within 10 seconds.
Window WaitForWindowOf(Display* x11, pid_t pid) {
  const auto end = Clock::now() + 10s;
  while (Clock::now() < end) {
    if (const Window found = FindBelow(x11, DefaultRootWindow(x11), pid)) return found;
    std::this_thread::sleep_for(20ms);
  }
  return 0;
}

namespace {

// The first window straight below the root that fits, once one comes.
Window WaitForRootChild(Display* x11, const std::function<bool(Window, const std::string& title)>& fits,
                        std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    // The list is a snapshot in stacking order, lowest first, so the lowest fitting window wins;
    // windows that appear later are caught by the next pass.
    if (XQueryTree(x11, DefaultRootWindow(x11), &root, &parent, &children, &count))
      for (unsigned i = 0; i < count && !found; ++i)
        if (fits(children[i], WindowName(x11, children[i]))) found = children[i];
    if (children) XFree(children);
    if (found) return found;
    std::this_thread::sleep_for(20ms);
  }
  return 0;
}

}  // namespace

// A framed client is not found here, since its parent is the frame and not the root. Unlike
// WaitForWindowOf, this does not ask whether the window is mapped.
Window WaitForUnmanagedWindowOf(Display* x11, pid_t pid, const std::string& titleStart) {
  return WaitForRootChild(
      x11,
      [&](Window window, const std::string& title) { return title.rfind(titleStart, 0) == 0 && OwnedBy(x11, window, pid); },
      10s);
}

// Under a window manager the windows straight below the root are the frames, so the title and
// attributes passed to fits are those of the frame, not of the client inside.
Window WaitForTopLevelWindow(Display* x11,
                             const std::function<bool(const std::string& title, const XWindowAttributes&)>& fits) {
  return WaitForRootChild(
      x11,
      [&](Window window, const std::string& title) {
        XWindowAttributes attributes;
        return XGetWindowAttributes(x11, window, &attributes) && attributes.map_state == IsViewable &&
               fits(title, attributes);
      },
      20s);
}

bool DropFile(Display* x11, Window target, const std::string& path) {
  const auto atom = [x11](const char* name) { return XInternAtom(x11, name, False); };
  const Window root = DefaultRootWindow(x11);
  const Window source = XCreateSimpleWindow(x11, root, 0, 0, 1, 1, 0, 0, 0);
  // The target fetches the data by converting this selection, and the server sends such requests
  // to its owner, so ownership comes before the first message.
  XSetSelectionOwner(x11, atom("XdndSelection"), source, CurrentTime);
  const auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = target;
    message.xclient.message_type = atom(type);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(source);
    message.xclient.data.l[1] = l1;
    message.xclient.data.l[2] = l2;
    message.xclient.data.l[3] = l3;
    message.xclient.data.l[4] = l4;
    XSendEvent(x11, target, False, NoEventMask, &message);
    XFlush(x11);
  };
  XWindowAttributes attributes;
  XGetWindowAttributes(x11, target, &attributes);
  int x = 0, y = 0;
  Window child;
  // XDND positions are relative to the root window, so the middle of the target is translated
  // first.
  XTranslateCoordinates(x11, target, root, attributes.width / 2, attributes.height / 2, &x, &y, &child);
  // The top byte carries protocol version 5. The clear lowest bit says that the offered types, at
  // most three, are in the message itself.
  send("XdndEnter", 5L << 24, static_cast<long>(atom("text/uri-list")), 0, 0);
  // Both coordinates share one value: x 400 and y 300 give 400 * 65536 + 300 = 26214700.
  send("XdndPosition", 0, static_cast<long>(x) << 16 | y, CurrentTime, static_cast<long>(atom("XdndActionCopy")));

  bool dropped = false, finished = false;
  const auto end = Clock::now() + 5s;
  while (!finished && Clock::now() < end) {
    // XNextEvent would block with an empty queue and defeat the time limit.
    if (!XPending(x11)) {
      std::this_thread::sleep_for(5ms);
      continue;
    }
    XEvent event;
    XNextEvent(x11, &event);
    if (event.type == ClientMessage && event.xclient.window == source) {
      // A target may send several status messages, but the drop must go out once.
      if (event.xclient.message_type == atom("XdndStatus") && !dropped) {
        send("XdndDrop", 0, CurrentTime, 0, 0);
        dropped = true;
      }
      finished = event.xclient.message_type == atom("XdndFinished");
    } else if (event.type == SelectionRequest && event.xselectionrequest.owner == source) {
      const XSelectionRequestEvent& request = event.xselectionrequest;
      const std::string uris = "file://" + path + "\r\n";
      // The property has to hold the data before the notification goes out, because the requestor
      // reads it on being notified.
      XChangeProperty(x11, request.requestor, request.property, request.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(uris.data()), static_cast<int>(uris.size()));
      XEvent notify{};
      notify.xselection.type = SelectionNotify;
      notify.xselection.requestor = request.requestor;
      notify.xselection.selection = request.selection;
      notify.xselection.target = request.target;
      notify.xselection.property = request.property;
      notify.xselection.time = request.time;
      XSendEvent(x11, request.requestor, False, NoEventMask, &notify);
      XFlush(x11);
    }
  }
  XDestroyWindow(x11, source);
  XFlush(x11);
  return finished;
}

// Only builds the function; the limit starts when it is run, as Spawn's prepare step does in the
// child. A write past the limit then raises SIGXFSZ, or fails with EFBIG if that signal is
// ignored.
std::function<void()> FileSizeLimit(rlim_t bytes) {
  return [bytes] {
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
}

namespace {

// Sets or clears the immutable attribute of a folder; false if it cannot.
bool SetImmutable(const std::string& folder, bool on) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool set = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  // Changes one bit of the flags just read, so the folder's other attributes survive. If reading
  // them failed, nothing is written.
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  set = set && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return set;
}

}  // namespace

// Takes away the write bits, so 0755 becomes 0555, and keeps the old mode for the destructor. Root
// is not bound by mode bits, so for root the folder is also made immutable. That comes last,
// because an immutable folder refuses a chmod.
ReadOnlyFolder::ReadOnlyFolder(const std::string& path) : folder(path) {
  struct stat status;
  if (stat(folder.c_str(), &status) == 0) mode = status.st_mode & 07777;
  chmod(folder.c_str(), mode & ~0222);
  immutable = geteuid() == 0 && SetImmutable(folder, true);
}

// Undoes the steps in reverse: the mode can only be restored once the immutable attribute is gone.
ReadOnlyFolder::~ReadOnlyFolder() {
  if (immutable) SetImmutable(folder, false);
  chmod(folder.c_str(), mode);
}

// Shrinks the capability bounding set, which takes effect at the next exec. It therefore suits
// Spawn's prepare step: a program started by root then meets file permissions as an ordinary user
// does.
void HeldToPermissions() {
  for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
    prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
}

EndlessSave::EndlessSave(const std::string& path) : fd(open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)) {
  EXPECT_GE(fd, 0) << path;
  Append();  // begun before anything that follows
  writer = std::thread([this] {
    while (!stop) {
      std::this_thread::sleep_for(5ms);
      Append();
    }
  });
}

// The thread writes through fd, so it is joined before the descriptor is closed. Destroying the
// thread object unjoined would end the process.
EndlessSave::~EndlessSave() {
  stop = true;
  writer.join();
  close(fd);
}

void EndlessSave::Append() {
  const char zeros[14] = {};
  EXPECT_EQ(write(fd, zeros, sizeof zeros), static_cast<ssize_t>(sizeof zeros));
}

// The kernel lists children under the thread that started them, so each thread of the process is
// looked at.
bool AwaitNoChildren(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto end = Clock::now() + 20s; Clock::now() < end; std::this_thread::sleep_for(10ms)) {
    std::error_code error;
    bool any = false;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
      std::ifstream children(task.path() / "children");
      any = any || children.peek() != std::ifstream::traits_type::eof();
    }
    // A failed listing, as when the process is gone, does not count as having no children.
    if (!error && !any) return true;
  }
  return false;
}

// Sends SIGHUP once, as soon as the first bytes have arrived, so that the signal lands after the
// report has begun, and reads on to the end. The reader should be non-blocking: read is tried even
// when poll timed out, and a blocking one could outlast the 60 seconds.
std::string ReadReportHangingUp(int reader, pid_t pid, bool& hungUp) {
  std::string report;
  hungUp = false;
  char block[4096];
  for (const auto end = Clock::now() + 60s; Clock::now() < end;) {
    pollfd ready{reader, POLLIN, 0};
    poll(&ready, 1, 100);
    const ssize_t got = read(reader, block, sizeof block);
    if (got > 0) report.append(block, static_cast<std::size_t>(got));
    // A read of 0 bytes alone is not the end, since a FIFO also gives that before a writer has
    // opened it. Bytes still in the pipe after the hang-up are read first.
    if (got == 0 && (ready.revents & POLLHUP)) break;  // the report closed
    if (!hungUp && !report.empty()) {
      hungUp = true;
      kill(pid, SIGHUP);
    }
  }
  return report;
}

// Returns the first size above zero that is seen, which may still be growing, or 0 after 10
// seconds.
std::size_t WaitForBytes(const std::string& path) {
  const auto end = Clock::now() + 10s;
  struct stat status;
  while (Clock::now() < end) {
    if (stat(path.c_str(), &status) == 0 && status.st_size > 0) return static_cast<std::size_t>(status.st_size);
    std::this_thread::sleep_for(1ms);
  }
  return 0;
}

// "saved" with a line end passes; an inner line end, a tab or a missing final line end fails. The
// cast keeps UTF-8 bytes from 0x80 up from turning negative and counting as control characters.
bool IsOneLine(const std::string& text) {
  return !text.empty() && text.back() == '\n' &&
         std::none_of(text.begin(), text.end() - 1, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// Shrinks the window's contents back to one pixel per screen pixel. A screen of 320 by 200 in a
// window of 1000 by 700 would give scale 3, left 20 and top 50. The rgb list stays empty if the
// window is too small, cannot be read or is not cleanly scaled.
Picture Grab(Display* x11, Window window) {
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
  // Turns false at a block of scale by scale pixels that holds more than one colour, or at a
  // border pixel on the middle row that is not black.
  bool uniform = true;
  for (int y = 0; y < kScreenHeight && uniform; ++y)
    for (int x = 0; x < kScreenWidth && uniform; ++x) {
      const int atX = picture.left + x * scale, atY = picture.top + y * scale;
      const unsigned long pixel = XGetPixel(image, atX, atY);
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx) uniform = uniform && XGetPixel(image, atX + dx, atY + dy) == pixel;
      // The shifts expect red, green and blue in the third, second and lowest byte of the pixel,
      // as on the 24-bit screen that WindowSuite asks for.
      picture.rgb.push_back(static_cast<std::uint8_t>((pixel & image->red_mask) >> 16));
      picture.rgb.push_back(static_cast<std::uint8_t>((pixel & image->green_mask) >> 8));
      picture.rgb.push_back(static_cast<std::uint8_t>(pixel & image->blue_mask));
    }
  // The border is black all round.
  for (int x = 0; x < attributes.width && uniform && picture.left > 0; ++x)
    uniform = XGetPixel(image, x, attributes.height / 2) == 0 || (x >= picture.left && x < attributes.width - picture.left);
  XDestroyImage(image);
  // A half-drawn picture is reported as none, so WaitForText simply tries again.
  if (!uniform) picture.rgb.clear();
  return picture;
}

// A colour outside the palette becomes index 0 and cannot be told from the palette's first entry.
// If two entries share a colour, the later one wins.
std::vector<std::uint8_t> Indices(const std::vector<std::uint8_t>& rgb) {
  std::vector<std::uint8_t> indices(rgb.size() / 3, 0);
  for (std::size_t i = 0; i < indices.size(); ++i)
    for (std::uint8_t c = 0; c < 16; ++c)
      if (kPalette[c].r == rgb[3 * i] && kPalette[c].g == rgb[3 * i + 1] && kPalette[c].b == rgb[3 * i + 2])
        indices[i] = c;
  return indices;
}

// After 10 seconds the last picture is returned even though the text was not found, and it may be
// empty, so callers still have to check it.
std::vector<std::uint8_t> WaitForText(Display* x11, Window window, int row, int column, const std::string& text) {
  const auto end = Clock::now() + 10s;
  std::vector<std::uint8_t> rgb;
  while (Clock::now() < end) {
    rgb = Grab(x11, window).rgb;
    if (!rgb.empty() && TextOf(Indices(rgb).data(), row, column, static_cast<int>(text.size())) == text) break;
    std::this_thread::sleep_for(20ms);
  }
  return rgb;
}

// Returns the last title seen whether or not it matched, so the caller compares it and can show it
// in a failure.
std::string WaitForTitle(Display* x11, Window window, const std::string& expected, bool whole) {
  const auto end = Clock::now() + 10s;
  std::string title;
  while (Clock::now() < end) {
    title = WindowName(x11, window);
    if (whole ? title == expected : title.rfind(expected, 0) == 0) break;
    std::this_thread::sleep_for(20ms);
  }
  return title;
}

namespace {

std::string HoursAndMinutes() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[8];
  std::strftime(text, sizeof text, "%H:%M", &local);
  return text;
}

}  // namespace

bool WaitForSaveFollowedTitle(Display* x11, Window window, int slot, std::string& title) {
  const std::string said = "TALMERK - slot " + std::to_string(slot) + " saved ";
  const std::string before = HoursAndMinutes();
  title = WaitForTitle(x11, window, said, false);
  // The minute may change while waiting. If the wait began at 10:59 and the save came at 11:00,
  // the first comparison fails and the second, with the time read afresh, matches.
  return title == said + before || title == said + HoursAndMinutes();
}

// Mounting needs privileges; without them mounted is false and the destructor leaves the folder
// alone.
SmallDisk::SmallDisk(const std::string& at)
    : folder(at), mounted(Command({"mount", "-t", "tmpfs", "-o", "size=2m", "tmpfs", at}) == 0) {}

SmallDisk::~SmallDisk() {
  if (mounted) Command({"umount", folder});
}

namespace {

// A missing file reads as an empty string, so Unchanged notices when one of the old pictures was
// deleted.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Occupies the names for 182 seconds, from 2 before now to 179 after, so that a picture saved in
// that time meets a taken name. Even seconds get a plain file, odd ones a link to the outside
// file. The map keeps each file's contents or each link's target.
TakenPictureNames::TakenPictureNames(const std::string& at, const std::string& file) : folder(at), outside(file) {
  std::ofstream(outside) << "mine";
  const std::time_t now = std::time(nullptr);
  for (std::time_t second = now - 2; second < now + 180; ++second) {
    std::tm utc{};
    gmtime_r(&second, &utc);
    char name[40];
    std::strftime(name, sizeof name, "talmerk-%Y%m%d-%H%M%S.png", &utc);
    const std::string path = folder + "/" + name;
    if (second % 2 == 0) {
      std::ofstream(path) << "old";
      before[name] = "old";
    } else {
      std::filesystem::create_symlink(outside, path);
      before[name] = outside;
    }
  }
}

bool TakenPictureNames::Unchanged() const {
  for (const auto& [name, held] : before) {
    const std::string path = folder + "/" + name;
    std::error_code error;
    // Links are tested first, because Bytes would follow them and read the outside file. A link
    // replaced by a plain file shows up as contents that differ from the target.
    if ((std::filesystem::is_symlink(path) ? std::filesystem::read_symlink(path, error).string() : Bytes(path)) != held)
      return false;
  }
  // Writing through a link leaves the link itself as it was, and only the outside file shows it.
  return Bytes(outside) == "mine";
}

std::vector<std::string> TakenPictureNames::Added() const {
  std::vector<std::string> added;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (!before.count(entry.path().filename().string())) added.push_back(entry.path().filename().string());
  // Directory order is unspecified, so sorting gives callers a stable list.
  std::sort(added.begin(), added.end());
  return added;
}

// May return fewer names than asked for once 20 seconds are up, or more if several arrived
// together.
std::vector<std::string> TakenPictureNames::WaitForAdded(std::size_t count) const {
  std::vector<std::string> added = Added();
  for (const auto end = Clock::now() + 20s; added.size() < count && Clock::now() < end;
       std::this_thread::sleep_for(20ms))
    added = Added();
  return added;
}

// Writes until the disk is full, so the folder should lie on a SmallDisk. Added pictures go first,
// so that the filler takes their space too.
void TakenPictureNames::FillUp() {
  for (const std::string& name : Added()) std::filesystem::remove(folder + "/" + name);
  const std::string filler = folder + "/filler";
  // Flushing before each further block brings a full disk to light at once instead of leaving it
  // hidden in the stream's buffer.
  for (std::ofstream out(filler, std::ios::binary); out.flush();) out << std::string(4096, 'x');
  // Recorded like the taken names, so that Added does not report the filler and Unchanged checks
  // it too.
  before["filler"] = Bytes(filler);
}
