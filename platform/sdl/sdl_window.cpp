// The SDL2 window: shows the framebuffer scaled by the largest whole factor
// that fits, with square pixels, centred on black.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/x11_errors.h"

namespace {

SDL_Window* window;
SDL_Renderer* renderer;
SDL_Texture* texture;
Uint32 argbPalette[16];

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

int FittingScale(int width, int height) {
  return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
}

// The largest whole multiple of the screen whose window, frame and title bar
// included, fits the usable desktop, centred there.
void FitToDesktop() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &usable) != 0) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  RequestFrameExtents(window);
  // Without a window manager no answer comes, and there is no frame.
  for (const Uint32 end = SDL_GetTicks() + 250; top == 0 && SDL_GetTicks() < end; SDL_Delay(5)) {
    SDL_PumpEvents();
    SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right);
  }
  const int scale = FittingScale(usable.w - left - right, usable.h - top - bottom);
  const int width = kScreenWidth * scale, height = kScreenHeight * scale;
  SDL_SetWindowSize(window, width, height);
  // A window manager puts the frame where a window not yet shown asks to be.
  SDL_SetWindowPosition(window, usable.x + (usable.w - left - right - width) / 2,
                        usable.y + (usable.h - top - bottom - height) / 2);
}

// Where the picture lies in a renderer output of this size, in its pixels.
SDL_Rect Picture(int width, int height) {
  const int scale = FittingScale(width, height);
  return {(width - kScreenWidth * scale) / 2, (height - kScreenHeight * scale) / 2, kScreenWidth * scale,
          kScreenHeight * scale};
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
  if (window) renderer = Quietly([] { return SDL_CreateRenderer(window, -1, 0); });
  if (renderer)
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                kScreenHeight);
  if (!texture) {
    std::snprintf(why, whySize, "cannot open a window: %s", SDL_GetError());
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return false;
  }
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  SDL_SetWindowMinimumSize(window, kScreenWidth, kScreenHeight);
  FitToDesktop();
  ShowFolderTitle();
  // Shown only now: making the renderer may replace the native window, and a
  // window shown before that would flash up once and vanish.
  SDL_ShowWindow(window);
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  for (int i = 0; i < 16; ++i)
    argbPalette[i] = 0xFF000000u | Uint32(kPalette[i].r) << 16 | Uint32(kPalette[i].g) << 8 | kPalette[i].b;
  SDL_StartTextInput();
  return true;
}

void EnterGraphics() {
  // A fresh start in another folder watches that folder's files.
  DropWatches();
  ResetScreen();
  ClearInput();
  ShowFolderTitle();  // the viewer may start again in another folder
}

void LeaveGraphics() {
  DropWatches();
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  texture = nullptr;
  renderer = nullptr;
  window = nullptr;
  SDL_Quit();
}

void PresentScreen() {
  void* target;
  int pitch;
  if (SDL_LockTexture(texture, nullptr, &target, &pitch) == 0) {
    const std::uint8_t* source = ScreenPixels();
    for (int y = 0; y < kScreenHeight; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(target) + y * pitch);
      for (int x = 0; x < kScreenWidth; ++x) row[x] = argbPalette[source[y * kScreenWidth + x] & 15];
    }
    SDL_UnlockTexture(texture);
  }
  // The output size in real pixels, so high-density displays stay sharp.
  int width, height;
  if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) return;
  const SDL_Rect picture = Picture(width, height);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, &picture);
  SDL_RenderPresent(renderer);
}

bool WindowToScreen(int windowX, int windowY, int& x, int& y) {
  // Mouse positions are in window points, the picture in output pixels: on a
  // high-density display one point covers several pixels; take its centre.
  int pointsWide, pointsHigh, width, height;
  SDL_GetWindowSize(window, &pointsWide, &pointsHigh);
  if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || pointsWide <= 0 || pointsHigh <= 0) return false;
  const SDL_Rect picture = Picture(width, height);
  const int pixelX = static_cast<int>((2LL * windowX + 1) * width / (2LL * pointsWide)) - picture.x;
  const int pixelY = static_cast<int>((2LL * windowY + 1) * height / (2LL * pointsHigh)) - picture.y;
  if (pixelX < 0 || pixelY < 0 || pixelX >= picture.w || pixelY >= picture.h) return false;
  const int scale = picture.w / kScreenWidth;
  x = pixelX / scale;
  y = pixelY / scale;
  return true;
}

void ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // Not every window manager reports a new size; show the picture at once.
  PresentScreen();
}

void SetWindowTitle(const char* title) { SDL_SetWindowTitle(window, title); }
