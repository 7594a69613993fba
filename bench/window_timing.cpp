// Window timings, run by hand, each beside its floor: talmerk and the floor
// program (the least an SDL2 window program does) on a private X server,
// turn about, 20 rounds. Keys go in through XTEST, saves are written into
// the slot shown; the server tells when a picture arrives and what it covers
// (the Damage extension, and the window's pixels for the first picture).
//
// Usage: talmerk-window-timing [--4k] [--rounds N] [--talmerk PATH | --wine EXE]
// SDL's variables (SDL_RENDER_DRIVER, SDL_FRAMEBUFFER_ACCELERATION) reach
// talmerk; the floor always takes the window surface without acceleration.
// With --wine the Windows program runs under Wine against the same floor;
// then, where talmerk-win32-floor.exe stands beside it, its start-up beside
// that least Win32 program with a bitmap, and the two programs' sizes. The
// Wine prefix is WINEPREFIX, or a scratch one made for the run.
#include "tests/x_session.h"  // before Xlib, whose macros clash with GoogleTest

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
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
constexpr int kCellWidth = 8, kCellHeight = 14;
constexpr char kWine[] = "/usr/lib/wine/wine64";  // Debian's wine64 package
constexpr char kWineServer[] = "/usr/lib/wine/wineserver64";

Display* x11;
int damageEvent;
XserverRegion damagedParts;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

[[noreturn]] void Fail(const char* why) {
  std::fprintf(stderr, "talmerk-window-timing: %s\n", why);
  std::exit(1);
}

// Starts argv in directory on the private display, its output dropped.
pid_t Launch(const std::vector<std::string>& argv, const std::string& directory) {
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (chdir(directory.c_str()) != 0) _exit(126);
    setenv("DISPLAY", displayName.c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

int Run(const std::vector<std::string>& argv, const std::string& directory = "/") {
  int status;
  waitpid(Launch(argv, directory), &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The process's mapped window at least as large as the picture.
Window ViewableWindowOf(pid_t pid) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(x11, DefaultRootWindow(x11), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) {
      XWindowAttributes attributes;
      if (OwnedBy(x11, children[i], pid) && XGetWindowAttributes(x11, children[i], &attributes) &&
          attributes.map_state == IsViewable && attributes.width >= 640 && attributes.height >= 350)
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

// The pictures that arrive within limit; after the first, they are counted
// until quiet for settle. The times are from `from`, negative if none came.
struct Pictures {
  double first = -1, last = -1;
  int reports = 0;
  double pixels = 0;  // of the window, covered by what arrived
};

Pictures AwaitPictures(Damage damage, Clock::time_point from, std::chrono::milliseconds limit,
                       std::chrono::milliseconds settle) {
  Pictures pictures;
  auto end = from + limit;
  for (;;) {
    while (XPending(x11)) {
      XEvent event;
      XNextEvent(x11, &event);
      if (event.type != damageEvent + XDamageNotify) continue;
      XDamageSubtract(x11, damage, None, damagedParts);
      int count = 0;
      XRectangle* parts = XFixesFetchRegion(x11, damagedParts, &count);
      for (int i = 0; i < count; ++i) pictures.pixels += static_cast<double>(parts[i].width) * parts[i].height;
      if (parts) XFree(parts);
      pictures.last = Ms(Clock::now() - from);
      if (pictures.reports++ == 0) pictures.first = pictures.last;
      end = Clock::now() + settle;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return pictures;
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

// How many of the window's text cells (8 by 14 pixels of the picture, at
// its scale) differ between two images of it.
int ChangedCells(const XImage* before, const XImage* after, int scale) {
  const int left = (before->width - 640 * scale) / 2, top = (before->height - 350 * scale) / 2;
  const int bytes = before->bits_per_pixel / 8;
  const std::size_t cellBytes = static_cast<std::size_t>(kCellWidth * scale * bytes);
  int cells = 0;
  for (int row = 0; row < 350 / kCellHeight; ++row)
    for (int column = 0; column < 640 / kCellWidth; ++column) {
      bool changed = false;
      for (int y = 0; y < kCellHeight * scale && !changed; ++y) {
        const long at = static_cast<long>(top + row * kCellHeight * scale + y) * before->bytes_per_line +
                        static_cast<long>(left + column * kCellWidth * scale) * bytes;
        changed = std::memcmp(before->data + at, after->data + at, cellBytes) != 0;
      }
      cells += changed;
    }
  return cells;
}

XImage* WholeImage(Window window, const XWindowAttributes& attributes) {
  return XGetImage(x11, window, 0, 0, static_cast<unsigned>(attributes.width), static_cast<unsigned>(attributes.height),
                   AllPlanes, ZPixmap);
}

struct Sample {
  double startup = 0, slotKey = 0, arrowKey = 0, closedSave = 0, openSave = 0;
  double startPictures = 0, slotPixels = 0, arrowPixels = 0, arrowCellPixels = 0, arrowCells = 0;
  double peakMb = 0;
};

// A started program's window once its first picture is complete (the first
// panel's frame is there: talmerk's picture is drawn whole before it is
// shown, the floors fill everything), watched for damage; the sample gets
// the start-up time.
Window AwaitFirstPicture(pid_t pid, Clock::time_point start, Sample& sample, Damage& damage, int& scale) {
  Window window = 0;
  while (!(window = ViewableWindowOf(pid))) {
    if (Clock::now() - start > 20s) Fail("no window came");
    std::this_thread::sleep_for(100us);
  }
  damage = XDamageCreate(x11, window, XDamageReportNonEmpty);
  XWindowAttributes attributes;
  XGetWindowAttributes(x11, window, &attributes);
  scale = std::max(1, std::min(attributes.width / 640, attributes.height / 350));
  const int left = (attributes.width - 640 * scale) / 2, top = (attributes.height - 350 * scale) / 2;
  while (PixelAt(window, left + 100 * scale, top + 70 * scale) == 0) {
    if (Clock::now() - start > 20s) Fail("no picture came");
    std::this_thread::sleep_for(100us);
  }
  sample.startup = Ms(Clock::now() - start);
  return window;
}

void Leave(pid_t pid) {
  Key(XK_Escape);
  int status;
  for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(10ms);
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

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

// One run of a window program, under Wine when wine is set: start-up to its
// complete first picture, then slot keys and arrows, then saves into the
// slot shown (slot 1 again after the slot keys), each to the last part of
// its picture; the saves from the last write, closed at once and left open
// until the picture came.
Sample Measure(const std::string& program, const std::string& game, bool wine) {
  Sample sample;
  const auto start = Clock::now();
  const pid_t pid = wine ? Launch({kWine, program}, game) : Launch({program}, game);
  Damage damage;
  int scale;
  const Window window = AwaitFirstPicture(pid, start, sample, damage, scale);
  sample.startPictures = AwaitPictures(damage, start, 0ms, 300ms).reports;
  XSetInputFocus(x11, window, RevertToParent, CurrentTime);
  AwaitPictures(damage, Clock::now(), 100ms, 100ms);  // a repaint that the focus brings
  XWindowAttributes attributes;
  XGetWindowAttributes(x11, window, &attributes);
  for (const KeySym symbol : {XK_Next, XK_Right}) {
    const bool arrow = symbol == XK_Right;
    double time = 0, pixels = 0, cells = 0;
    XImage* before = arrow ? WholeImage(window, attributes) : nullptr;
    for (int i = 0; i < kKeys; ++i) {
      XSync(x11, False);
      const auto sent = Clock::now();
      Key(symbol);
      const Pictures pictures = AwaitPictures(damage, sent, 2000ms, 30ms);
      if (pictures.reports == 0) Fail("a key brought no picture");
      time += pictures.last;
      pixels += pictures.pixels;
      if (!arrow) continue;
      XImage* after = WholeImage(window, attributes);
      if (!before || !after) Fail("cannot read the window's picture");
      cells += ChangedCells(before, after, scale);
      XDestroyImage(before);
      before = after;
    }
    if (before) XDestroyImage(before);
    (arrow ? sample.arrowKey : sample.slotKey) = time / kKeys;
    (arrow ? sample.arrowPixels : sample.slotPixels) = pixels / kKeys / 1000;
    if (!arrow) continue;
    sample.arrowCells = cells / kKeys;
    sample.arrowCellPixels = sample.arrowCells * kCellWidth * kCellHeight * scale * scale / 1000;
  }
  for (const bool closed : {true, false}) {
    double time = 0;
    for (int i = 0; i < kSaves; ++i) {
      const int fd = OpenSave(game);
      const auto written = Clock::now();
      if (closed) close(fd);
      const Pictures pictures = AwaitPictures(damage, written, 2000ms, 30ms);
      if (pictures.reports == 0) Fail("a save brought no picture");
      time += pictures.last;
      if (!closed) {
        close(fd);
        AwaitPictures(damage, Clock::now(), 300ms, 100ms);  // the close may load it again
      }
    }
    (closed ? sample.closedSave : sample.openSave) = time / kSaves;
  }
  sample.peakMb = static_cast<double>(PeakMemoryKb(pid)) / 1024;
  XDamageDestroy(x11, damage);
  Leave(pid);
  return sample;
}

// One start of a Windows program under Wine, to its complete first picture.
Sample MeasureUnderWine(const std::string& program, const std::string& game) {
  Sample sample;
  const auto start = Clock::now();
  const pid_t pid = Launch({kWine, program}, game);
  Damage damage;
  int scale;
  const Window window = AwaitFirstPicture(pid, start, sample, damage, scale);
  XDamageDestroy(x11, damage);
  XSetInputFocus(x11, window, RevertToParent, CurrentTime);
  XSync(x11, False);
  Leave(pid);
  return sample;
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

struct Row {
  const char* name;
  double Sample::*field;
  double Sample::*floorField;  // of talmerk's own samples, when not null
};

void PrintTable(const std::vector<Sample>& ours, const std::vector<Sample>& floors, std::initializer_list<Row> rows) {
  std::printf("%-38s %10s %10s %7s\n", "", "talmerk", "floor", "ratio");
  for (const Row& row : rows) {
    std::vector<double> a, b;
    for (const Sample& sample : ours) a.push_back(sample.*row.field);
    if (row.floorField)
      for (const Sample& sample : ours) b.push_back(sample.*row.floorField);
    else
      for (const Sample& sample : floors) b.push_back(sample.*row.field);
    const double mine = Median(a), least = Median(b);
    std::printf("%-38s %10.2f %10.2f %7.2f\n", row.name, mine, least, least > 0 ? mine / least : 0.0);
  }
}

// Rounds of the two programs turn about, so that neither always runs on a
// warmer machine.
template <typename Measurer>
void TurnAbout(int rounds, Measurer measure, const std::string& talmerk, const std::string& floor,
               std::vector<Sample>& ours, std::vector<Sample>& floors) {
  for (int round = 0; round < rounds; ++round) {
    if (round % 2 == 0) {
      ours.push_back(measure(talmerk));
      floors.push_back(measure(floor));
    } else {
      floors.push_back(measure(floor));
      ours.push_back(measure(talmerk));
    }
  }
}

double FileKb(const std::string& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error) Fail("a program to time is missing");
  return static_cast<double>(size) / 1024;
}

// A Wine prefix and a server kept running for all starts: WINEPREFIX, or a
// scratch one made now; the scratch folder, or "".
std::string StartWine() {
  std::string scratch;
  if (!std::getenv("WINEPREFIX")) {
    char pattern[] = "/tmp/talmerk-window-timing-wine-XXXXXX";
    scratch = mkdtemp(pattern);
    setenv("WINEPREFIX", (scratch + "/prefix").c_str(), 1);
  }
  Run({kWineServer, "-p"});
  if (!scratch.empty() && Run({kWine, "wineboot", "-i"}) != 0) Fail("no Wine prefix could be made");
  return scratch;
}

void StopWine(const std::string& scratch) {
  Run({kWineServer, "-k"});
  if (!scratch.empty()) fs::remove_all(scratch);
}

// talmerk.exe's start-up and size beside those of the Win32 floor.
void TimeStartUnderWine(const std::string& talmerk, const std::string& floor, int rounds, const std::string& game,
                        const char* size) {
  const double talmerkKb = FileKb(talmerk), floorKb = FileKb(floor);
  std::vector<Sample> ours, floors;
  TurnAbout(rounds, [&](const std::string& program) { return MeasureUnderWine(program, game); }, talmerk, floor, ours,
            floors);
  std::printf("\nWine beside the least Win32 program, screen %s, %d rounds, medians\n", size, rounds);
  PrintTable(ours, floors, {{"start-up to first picture, ms", &Sample::startup, nullptr}});
  std::printf("%-38s %10.1f %10.1f %7.2f\n", "program size, KB", talmerkKb, floorKb, talmerkKb / floorKb);
}

}  // namespace

int main(int argc, char** argv) {
  const char* size = "1920x1080";
  int rounds = 20;
  std::string talmerk = TALMERK_PROGRAM;
  bool wine = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--4k") == 0) {
      size = "3840x2160";
    } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if ((std::strcmp(argv[i], "--talmerk") == 0 || std::strcmp(argv[i], "--wine") == 0) && i + 1 < argc) {
      wine = std::strcmp(argv[i], "--wine") == 0;
      talmerk = fs::absolute(argv[++i]);  // the programs start in the game folder
    } else {
      Fail("usage: talmerk-window-timing [--4k] [--rounds N] [--talmerk PATH | --wine EXE]");
    }
  }
  PrivateDisplay display;
  if (!display.Start(std::string(size) + "x24")) Fail("no private X server");
  x11 = display.x11;
  int damageError, fixesEvent, fixesError, major, minor, xtestEvent, xtestError;
  if (!XDamageQueryExtension(x11, &damageEvent, &damageError)) Fail("no Damage extension");
  if (!XFixesQueryExtension(x11, &fixesEvent, &fixesError)) Fail("no XFIXES extension");
  if (!XTestQueryExtension(x11, &xtestEvent, &xtestError, &major, &minor)) Fail("no XTEST extension");
  damagedParts = XFixesCreateRegion(x11, nullptr, 0);
  const std::string game = MakeGame();
  const std::string scratch = wine ? StartWine() : "";
  if (wine) MeasureUnderWine(talmerk, game);  // the prefix's first start sets it up

  std::vector<Sample> ours, floors;
  TurnAbout(rounds, [&](const std::string& program) { return Measure(program, game, wine && program == talmerk); },
            talmerk, FLOOR_PROGRAM, ours, floors);
  std::printf("screen %s, %d rounds, medians; %d keys and %d saves of each kind per round%s\n", size, rounds, kKeys,
              kSaves, wine ? "; talmerk under Wine" : "");
  PrintTable(ours, floors,
             {
                 {"start-up to first picture, ms", &Sample::startup, nullptr},
                 {"slot key to picture, ms", &Sample::slotKey, nullptr},
                 {"arrow key to picture, ms", &Sample::arrowKey, nullptr},
                 {"save, closed, to picture, ms", &Sample::closedSave, nullptr},
                 {"save, left open, to picture, ms", &Sample::openSave, nullptr},
                 {"pictures at start-up", &Sample::startPictures, nullptr},
                 {"slot key, 1000 pixels sent", &Sample::slotPixels, nullptr},
                 {"arrow key, 1000 pixels sent", &Sample::arrowPixels, nullptr},
                 {"arrow key, 1000 px sent (floor: cells)", &Sample::arrowPixels, &Sample::arrowCellPixels},
                 {"peak memory, MB", &Sample::peakMb, nullptr},
             });
  std::vector<double> cells;
  for (const Sample& sample : ours) cells.push_back(sample.arrowCells);
  std::printf("talmerk's arrow key changes %.1f text cells, the floor's 8\n", Median(cells));

  const std::string win32Floor = fs::path(talmerk).replace_filename("talmerk-win32-floor.exe");
  if (wine && fs::exists(win32Floor)) TimeStartUnderWine(talmerk, win32Floor, rounds, game, size);
  if (wine) StopWine(scratch);
  XFixesDestroyRegion(x11, damagedParts);
  display.Stop();
  fs::remove_all(game);
  return 0;
}
