// Window timings, run by hand: talmerk and the floor program (the least an
// SDL2 window program does) on a private X server, turn about, 20 rounds.
// Keys go in through XTEST, saves are written into the slot shown; the
// server tells when a picture arrives (the Damage extension, and the
// window's pixels for the first picture).
//
// Usage: talmerk-window-timing [--4k] [--rounds N] [--talmerk PATH | --wine EXE]
// SDL's variables (SDL_RENDER_DRIVER, SDL_FRAMEBUFFER_ACCELERATION) reach
// talmerk; the floor always takes the window surface without acceleration.
// With --wine the Windows program runs under wine64 (its WINEPREFIX from the
// environment) against the same floor.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kKeys = 10;   // of each kind per round
constexpr int kSaves = 5;   // of each kind per round
constexpr int kUnits = 1000;
constexpr char kSlotFile[] = "GAME_1/TALMERK.DAT";

Display* x11;
int damageEvent;
std::string displayName;

// A window may go while it is looked at (SDL's renderer can replace the
// native window it started with): such errors are no reason to stop.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

[[noreturn]] void Fail(const char* why) {
  std::fprintf(stderr, "talmerk-window-timing: %s\n", why);
  std::exit(1);
}

// A private X server on a display of its own choosing.
pid_t StartServer(const char* size) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) Fail("no pipe");
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(pipeFds[0]);
    const std::string fd = std::to_string(pipeFds[1]);
    const std::string screen = std::string(size) + "x24";
    const int quiet = open("/dev/null", O_WRONLY);  // it reports the displays it tried
    dup2(quiet, STDERR_FILENO);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  char number[16] = {};
  std::size_t got = 0;
  while (got < sizeof number - 1) {
    const ssize_t n = read(pipeFds[0], number + got, 1);
    if (n <= 0 || number[got] == '\n') break;
    ++got;
  }
  number[got] = '\0';
  close(pipeFds[0]);
  if (got == 0) Fail("Xvfb did not start");
  displayName = std::string(":") + number;
  return pid;
}

// program, or under Wine when wine is set.
pid_t Launch(const std::string& program, const std::string& directory, bool wine) {
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (chdir(directory.c_str()) != 0) _exit(126);
    setenv("DISPLAY", displayName.c_str(), 1);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDERR_FILENO);
    if (wine) {
      setenv("WINEDEBUG", "-all", 1);
      execlp("wine64", "wine64", program.c_str(), static_cast<char*>(nullptr));
      execl("/usr/lib/wine/wine64", "wine64", program.c_str(), static_cast<char*>(nullptr));  // Debian puts it there
    }
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

bool OwnedBy(Window window, pid_t pid) {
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

Window ViewableWindowOf(pid_t pid) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(x11, DefaultRootWindow(x11), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) {
      XWindowAttributes attributes;
      if (OwnedBy(children[i], pid) && XGetWindowAttributes(x11, children[i], &attributes) &&
          attributes.map_state == IsViewable)
        found = children[i];
    }
  }
  if (children) XFree(children);
  return found;
}

unsigned long PixelAt(Window window, int x, int y) {
  XImage* image = XGetImage(x11, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

// Damage notifications within limit; after the first, the count goes on
// until quiet for settle. The time of the first, or a negative one.
double AwaitPictures(Damage damage, Clock::time_point from, std::chrono::milliseconds limit,
                     std::chrono::milliseconds settle, int& presents) {
  presents = 0;
  double first = -1;
  auto end = from + limit;
  for (;;) {
    while (XPending(x11)) {
      XEvent event;
      XNextEvent(x11, &event);
      if (event.type != damageEvent + XDamageNotify) continue;
      XDamageSubtract(x11, damage, None, None);
      if (presents++ == 0) first = Ms(Clock::now() - from);
      end = Clock::now() + settle;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return first;
    pollfd connection{ConnectionNumber(x11), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left));
  }
}

void Key(KeySym symbol) {
  const KeyCode code = XKeysymToKeycode(x11, symbol);
  XTestFakeKeyEvent(x11, code, True, CurrentTime);
  XTestFakeKeyEvent(x11, code, False, CurrentTime);
  XFlush(x11);
}

long PeakMemoryKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

struct Run {
  double startup = 0, slotKey = 0, arrowKey = 0, closedSave = 0, openSave = 0;
  double startPresents = 0, slotPresents = 0, arrowPresents = 0;
  double peakMb = 0;
};

// Slot files of kUnits units; variant 1 has every unit one column further
// right, so that each save changes the picture.
std::string SlotBytes(int variant) {
  std::string bytes;
  for (int i = 0; i < kUnits; ++i) {
    const char record[14] = {static_cast<char>(1 + i % 64), static_cast<char>(1 + (i / 64 + variant) % 63),
                             static_cast<char>(i % 4), 0, 0, 0, 0, 0, 0,
                             static_cast<char>(i % 3), static_cast<char>(i % 9), 0, 0, 0};
    bytes.append(record, sizeof record);
  }
  return bytes;
}

// Saves into slot 1 of game, as a game saves: the file cut and written anew;
// the variant alternates from save to save, the first after the game's own.
int OpenSave(const std::string& game) {
  static int saves = 1;
  const int fd = open((game + "/" + kSlotFile).c_str(), O_WRONLY | O_TRUNC);
  const std::string bytes = SlotBytes(saves++ % 2);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) Fail("cannot save");
  return fd;
}

// One run of a program: start-up to its complete first picture, then slot
// keys and arrows, each to its changed picture, then saves into the slot
// shown (slot 1 again after the slot keys), from the last write to the
// picture: closed at once, and left open until the picture came.
Run Measure(const std::string& program, const std::string& game, bool wine) {
  Run run;
  const auto start = Clock::now();
  const pid_t pid = Launch(program, game, wine);
  Window window = 0;
  while (!(window = ViewableWindowOf(pid))) {
    if (Clock::now() - start > 10s) Fail("no window came");
    std::this_thread::sleep_for(100us);
  }
  const Damage damage = XDamageCreate(x11, window, XDamageReportNonEmpty);
  XWindowAttributes attributes;
  XGetWindowAttributes(x11, window, &attributes);
  const int scale = std::max(1, attributes.width / 640);
  // The first picture is complete when the first panel's frame is there
  // (talmerk's picture is drawn whole before it is shown; the floor fills all).
  while (PixelAt(window, 100 * scale, 70 * scale) == 0) {
    if (Clock::now() - start > 10s) Fail("no picture came");
    std::this_thread::sleep_for(100us);
  }
  run.startup = Ms(Clock::now() - start);
  int presents;
  AwaitPictures(damage, start, 0ms, 300ms, presents);
  run.startPresents = presents;
  XSetInputFocus(x11, window, RevertToParent, CurrentTime);
  AwaitPictures(damage, Clock::now(), 100ms, 100ms, presents);  // a repaint that the focus brings
  for (const KeySym symbol : {XK_Next, XK_Right}) {
    double total = 0;
    int allPresents = 0;
    for (int i = 0; i < kKeys; ++i) {
      XSync(x11, False);
      const auto sent = Clock::now();
      Key(symbol);
      const double picture = AwaitPictures(damage, sent, 2000ms, 30ms, presents);
      if (picture < 0) Fail("a key brought no picture");
      total += picture;
      allPresents += presents;
    }
    (symbol == XK_Next ? run.slotKey : run.arrowKey) = total / kKeys;
    (symbol == XK_Next ? run.slotPresents : run.arrowPresents) = static_cast<double>(allPresents) / kKeys;
  }
  for (const bool closed : {true, false}) {
    double total = 0;
    for (int i = 0; i < kSaves; ++i) {
      const int fd = OpenSave(game);
      const auto written = Clock::now();
      if (closed) close(fd);
      const double picture = AwaitPictures(damage, written, 2000ms, 30ms, presents);
      if (picture < 0) Fail("a save brought no picture");
      total += picture;
      if (!closed) {
        close(fd);
        AwaitPictures(damage, Clock::now(), 300ms, 100ms, presents);  // the close may load it again
      }
    }
    (closed ? run.closedSave : run.openSave) = total / kSaves;
  }
  run.peakMb = static_cast<double>(PeakMemoryKb(pid)) / 1024;
  XDamageDestroy(x11, damage);
  Key(XK_Escape);
  int status;
  for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(10ms);
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A game folder with ten slots of 1000 units each.
std::string MakeGame() {
  char pattern[] = "/tmp/talmerk-window-timing-XXXXXX";
  const std::string game = mkdtemp(pattern);
  for (int slot = 1; slot <= 10; ++slot) {
    fs::create_directories(game + "/GAME_" + std::to_string(slot));
    std::ofstream(game + "/GAME_" + std::to_string(slot) + "/TALMERK.DAT", std::ios::binary) << SlotBytes(0);
  }
  return game;
}

}  // namespace

int main(int argc, char** argv) {
  const char* size = "1920x1080";
  int rounds = 20;
  std::string talmerk = TALMERK_PROGRAM;
  bool wine = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--4k") == 0)
      size = "3840x2160";
    else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if ((std::strcmp(argv[i], "--talmerk") == 0 || std::strcmp(argv[i], "--wine") == 0) && i + 1 < argc) {
      wine = std::strcmp(argv[i], "--wine") == 0;
      talmerk = fs::absolute(argv[++i]);  // the programs start in the game folder
    } else
      Fail("usage: talmerk-window-timing [--4k] [--rounds N] [--talmerk PATH | --wine EXE]");
  }
  const pid_t server = StartServer(size);
  x11 = XOpenDisplay(displayName.c_str());
  if (!x11) Fail("cannot reach the X server");
  XSetErrorHandler(IgnoreError);
  int damageError, major, minor, xtestEvent, xtestError;
  if (!XDamageQueryExtension(x11, &damageEvent, &damageError)) Fail("no Damage extension");
  if (!XTestQueryExtension(x11, &xtestEvent, &xtestError, &major, &minor)) Fail("no XTEST extension");
  const std::string game = MakeGame();

  std::vector<Run> ours, floors;
  for (int round = 0; round < rounds; ++round) {
    // Turn about, so that neither always runs on a warmer machine.
    if (round % 2 == 0) {
      ours.push_back(Measure(talmerk, game, wine));
      floors.push_back(Measure(FLOOR_PROGRAM, game, false));
    } else {
      floors.push_back(Measure(FLOOR_PROGRAM, game, false));
      ours.push_back(Measure(talmerk, game, wine));
    }
  }
  std::printf("screen %s, %d rounds, medians; %d keys and %d saves of each kind per round%s\n", size, rounds, kKeys,
              kSaves, wine ? "; talmerk under Wine" : "");
  std::printf("%-34s %10s %10s %7s\n", "", "talmerk", "floor", "ratio");
  const struct Row {
    const char* name;
    double Run::*field;
  } rows[] = {
      {"start-up to first picture, ms", &Run::startup},  {"slot key to picture, ms", &Run::slotKey},
      {"arrow key to picture, ms", &Run::arrowKey},      {"save, closed, to picture, ms", &Run::closedSave},
      {"save, left open, to picture, ms", &Run::openSave}, {"presents at start-up", &Run::startPresents},
      {"presents per slot key", &Run::slotPresents},     {"presents per arrow key", &Run::arrowPresents},
      {"peak memory, MB", &Run::peakMb},
  };
  for (const Row& row : rows) {
    std::vector<double> a, b;
    for (const Run& run : ours) a.push_back(run.*row.field);
    for (const Run& run : floors) b.push_back(run.*row.field);
    const double mine = Median(a), least = Median(b);
    std::printf("%-34s %10.2f %10.2f %7.2f\n", row.name, mine, least, least > 0 ? mine / least : 0.0);
  }
  XCloseDisplay(x11);
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  fs::remove_all(game);
  return 0;
}
