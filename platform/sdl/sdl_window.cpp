// The SDL2 window backend, for Linux desktops (X11 or Wayland).
//
// Implemented (platform/backend.h), in the same rows for every backend:
// [x] picture      the framebuffer in SDL's window surface, only the rectangles
//                  that changed, or through its renderer (sdl_present.cpp)
// [x] raster       the shared array of colour indices
// [x] keys         SDL's key and text events, the X server's keymap for the
//                  number row (sdl_keyboard.cpp, x11_keymap.cpp)
// [x] clicks       left clicks (sdl_events.cpp)
// [x] waiting      ReadInput in SDL's event wait (sdl_events.cpp)
// [x] load's wait  for a save still being written (sdl_events.cpp)
// [x] watching     the Linux inotify watch, which a thread lets wake the wait
//                  (sdl_watch.cpp, platform/posix/file_watch.cpp)
// [x] files        POSIX, DOS names in any letter case (platform/posix)
// [x] folders      POSIX paths (platform/posix/host_folders.cpp)
// [x] restart      a folder or slot file dropped from a file manager, or a
//                  folder chosen with Ctrl+O (sdl_drop.cpp, sdl_folder_chooser.cpp)
// [x] report told  in the title (platform/window/window_title.cpp)
// [x] save told    in the title (platform/window/window_title.cpp)
// [x] screenshot   PrintScreen or Ctrl+F5 into the pictures folder
//                  (sdl_screenshot.cpp)
// [x] full screen  Alt+Enter, over the desktop without a change of mode
// [x] kept folder  the game folder kept between runs, in ~/.config/talmerk
//                  (platform/window/kept_folder.cpp)
//
// This file: opening the window at the largest whole scale that fits, full
// screen, the title, the settings folder, closing.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/backend.h"
#include "platform/shared/fitting.h"
#include "platform/window/kept_folder.h"
#include "platform/sdl/desktop_folders.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/x11_errors.h"

namespace {

SDL_Window* window;

// SDL's video back-ends and the GL drivers print on their own while probing
// ("XDG_RUNTIME_DIR is invalid", loader warnings); the user sees only our line.
template <typename Call>
auto Quietly(Call call) {
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, STDERR_FILENO);
    close(null);
  }
  auto result = call();
  std::fflush(stderr);
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  return result;
}

bool NoDisplayDriver() {
  // With no X or Wayland display SDL falls back to drivers that show nothing
  // and would leave the program waiting for keys that never come.
  const char* driver = SDL_GetCurrentVideoDriver();
  return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

void DescribeNoDisplay(char* why, std::size_t whySize) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland))
    std::snprintf(why, whySize, "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)");
  else
    std::snprintf(why, whySize, "cannot open a window on the display %s", x11 && *x11 ? x11 : wayland);
}

// The size the window was last given, and the frame it was fitted to.
int givenWidth, givenHeight;
struct Frame {
  int top, left, bottom, right;
  bool operator==(const Frame&) const = default;
} fittedFrame;

// The largest whole multiple of the screen whose window, frame and title bar
// included, fits the usable desktop, centred there.
void FitTo(const Frame& frame) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &usable) != 0) return;
  const int scale = FirstWindowScale(usable.w, usable.h, frame.left + frame.right, frame.top + frame.bottom);
  givenWidth = kScreenWidth * scale;
  givenHeight = kScreenHeight * scale;
  fittedFrame = frame;
  SDL_SetWindowSize(window, givenWidth, givenHeight);
  // A window manager puts the frame where a window not yet shown asks to be.
  SDL_SetWindowPosition(window, usable.x + (usable.w - frame.left - frame.right - givenWidth) / 2,
                        usable.y + (usable.h - frame.top - frame.bottom - givenHeight) / 2);
}

Frame CurrentFrame() {
  Frame frame{};
  SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right);
  return frame;
}

void FitToDesktop() {
  Frame frame{};
  // Without a window manager no answer comes, and there is no frame: no wait.
  const bool answerComes = RequestFrameExtents(window);
  for (const Uint32 end = SDL_GetTicks() + 250; answerComes && frame.top == 0 && SDL_GetTicks() < end;
       SDL_Delay(5)) {
    SDL_PumpEvents();
    frame = CurrentFrame();
  }
  FitTo(frame);
}

}  // namespace

bool OpenWindow(char* why, std::size_t whySize) {
  ForgiveLateWakeups();
  if (!Quietly([] { return SDL_Init(SDL_INIT_VIDEO) == 0; })) {
    DescribeNoDisplay(why, whySize);
    return false;
  }
  if (NoDisplayDriver()) {
    DescribeNoDisplay(why, whySize);
    SDL_Quit();
    return false;
  }
  QuitOnHangup();

  window = Quietly([] {
    return SDL_CreateWindow("TALMERK", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth, kScreenHeight,
                            SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  });
  if (!window || !Quietly([] { return StartPresenting(window); })) {
    std::snprintf(why, whySize, "cannot open a window: %s", SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return false;
  }
  SDL_SetWindowMinimumSize(window, kScreenWidth, kScreenHeight);
  WatchKeysHeldBefore(window);
  FitToDesktop();
  ShowFolderTitle();
  // Shown only now: making a renderer may replace the native window, and a
  // window shown before that would flash up once and vanish.
  SDL_ShowWindow(window);
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  SDL_StartTextInput();
  return true;
}

void EnterGraphics() {
  // A fresh start in another folder watches that folder's files.
  DropWatches();
  const char* notEntered = EnterDroppedFolder();
  ResetScreen();
  ClearInput();
  ShowFolderTitle();  // the viewer may start again in another folder
  if (notEntered) ShowTitleNotice({"cannot open ", notEntered});
  KeepCurrentFolder();
}

void LeaveGraphics() {
  StopChoosingFolder();
  DropWatches();
  StopPresenting();
  SDL_DestroyWindow(window);
  window = nullptr;
  SDL_Quit();
}

void ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // Not every window manager reports a new size; show the picture at once.
  RepaintWindow();
}

void OnFrameChange() {
  // A busy window manager may frame the window only after its first size was
  // chosen; that size is fitted again, unless the user has given another.
  int width, height;
  SDL_GetWindowSize(window, &width, &height);
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) || width != givenWidth || height != givenHeight)
    return;
  const Frame frame = CurrentFrame();
  if (frame != fittedFrame) FitTo(frame);
}

std::string_view ShownCurrentFolder() {
  static std::string shown;
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  shown = error ? "?" : HomeShortened(here, std::getenv("HOME"));
  return shown;
}

void SetWindowTitle(const char* title) { SDL_SetWindowTitle(window, title); }

bool SettingsFolder(char (&folder)[kFolderCapacity]) {
  const std::filesystem::path config = ConfigFolder(std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME"));
  const std::string settings = (config / "talmerk").string();
  if (config.empty() || settings.size() >= sizeof folder) return false;
  settings.copy(folder, settings.size());
  folder[settings.size()] = '\0';
  return true;
}
