// The picture in the SDL2 window: the framebuffer scaled by the largest whole
// factor that fits, with square pixels, centred on black.
//
// The picture is small and changes once per key, so by default it is drawn
// in software into SDL's window surface, only where it changed: no GL driver
// is loaded. SDL_FRAMEBUFFER_ACCELERATION set by the user lets SDL back that
// surface as it likes; SDL_RENDER_DRIVER, and a high-density screen whose
// window surface is smaller than the window in real pixels (the system would
// blur it), get SDL's renderer.
#include <algorithm>
#include <cstring>

#include "platform/backend.h"
#include "platform/fitting.h"
#include "platform/sdl/sdl_backend.h"

namespace {

SDL_Window* shownIn;
SDL_Renderer* renderer;  // null: the window surface
SDL_Texture* texture;
Uint32 argbPalette[16];

// The framebuffer as last shown, and whether the window shows it.
std::uint8_t shown[kScreenHeight][kScreenWidth];
bool shownWhole;
int shownWidth, shownHeight;
bool firstExposureDue = true;

SDL_Rect RectOf(const PictureRect& picture) { return {picture.x, picture.y, picture.width, picture.height}; }

bool WantsRenderer() { return SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr; }

bool StartRenderer(SDL_Window* window) {
  renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer)
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                kScreenHeight);
  if (!texture) {
    if (renderer) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    return false;
  }
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  for (int i = 0; i < 16; ++i)
    argbPalette[i] = 0xFF000000u | Uint32(kPalette[i].r) << 16 | Uint32(kPalette[i].g) << 8 | kPalette[i].b;
  return true;
}

// A surface of four bytes a pixel, as large as the window in real pixels.
bool SurfaceFits(SDL_Window* window) {
  int width, height;
  SDL_GetWindowSize(window, &width, &height);
  int realWidth, realHeight;
  SDL_GetWindowSizeInPixels(window, &realWidth, &realHeight);
  if (realWidth > width || realHeight > height) return false;  // the surface would be in points
  const SDL_Surface* surface = SDL_GetWindowSurface(window);
  return surface && surface->format->BytesPerPixel == 4 && surface->w >= realWidth && surface->h >= realHeight;
}

// The rows top to bottom - 1 and columns left to right - 1 of the framebuffer.
struct Area {
  int top, bottom, left, right;
};
constexpr Area kWholeScreen{0, kScreenHeight, 0, kScreenWidth};

// What changed since the last present; false when nothing did.
bool FindChange(Area& area) {
  const std::uint8_t* source = ScreenPixels();
  area = kWholeScreen;
  while (area.top < area.bottom && std::memcmp(shown[area.top], source + area.top * kScreenWidth, kScreenWidth) == 0)
    ++area.top;
  if (area.top == area.bottom) return false;
  while (std::memcmp(shown[area.bottom - 1], source + (area.bottom - 1) * kScreenWidth, kScreenWidth) == 0)
    --area.bottom;
  area.left = kScreenWidth;
  area.right = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    const std::uint8_t* row = source + y * kScreenWidth;
    int x = 0;
    while (x < area.left && shown[y][x] == row[x]) ++x;
    area.left = std::min(area.left, x);
    int end = kScreenWidth;
    while (end > area.right && shown[y][end - 1] == row[end - 1]) --end;
    area.right = std::max(area.right, end);
  }
  return true;
}

void RememberShown(const Area& area, int width, int height) {
  const std::uint8_t* source = ScreenPixels();
  for (int y = area.top; y < area.bottom; ++y) std::memcpy(shown[y], source + y * kScreenWidth, kScreenWidth);
  shownWhole = true;
  shownWidth = width;
  shownHeight = height;
}

void PresentWithRenderer() {
  // The output size in real pixels, so high-density displays stay sharp.
  int width, height;
  if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) return;
  Area area = kWholeScreen;
  const bool whole = !shownWhole || width != shownWidth || height != shownHeight;
  if (!whole && !FindChange(area)) return;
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
  const SDL_Rect picture = RectOf(PictureIn(width, height));
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, &picture);
  SDL_RenderPresent(renderer);
  RememberShown(kWholeScreen, width, height);
}

// Draws an area of the framebuffer into the surface: each output pixel
// written once, its colour straight from the colour index.
void DrawScaled(SDL_Surface* surface, const SDL_Rect& picture, const Area& area) {
  Uint32 colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = SDL_MapRGB(surface->format, kPalette[i].r, kPalette[i].g, kPalette[i].b);
  const int scale = picture.w / kScreenWidth;
  const std::uint8_t* source = ScreenPixels();
  const std::size_t rowBytes = sizeof(Uint32) * static_cast<std::size_t>((area.right - area.left) * scale);
  for (int y = area.top; y < area.bottom; ++y) {
    const std::uint8_t* from = source + y * kScreenWidth;
    auto* first = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(surface->pixels) +
                                            (picture.y + y * scale) * surface->pitch) +
                  picture.x + area.left * scale;
    Uint32* out = first;
    for (int x = area.left; x < area.right; ++x) {
      const Uint32 colour = colours[from[x] & 15];
      for (int i = 0; i < scale; ++i) *out++ = colour;
    }
    for (int i = 1; i < scale; ++i) std::memcpy(reinterpret_cast<std::uint8_t*>(first) + i * surface->pitch, first, rowBytes);
  }
}

void PresentOnSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(shownIn);
  if (!surface) return;
  // Only what changed since the last present is drawn and sent.
  Area area = kWholeScreen;
  const bool whole = !shownWhole || surface->w != shownWidth || surface->h != shownHeight;
  if (!whole && !FindChange(area)) return;
  const SDL_Rect picture = RectOf(PictureIn(surface->w, surface->h));
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  if (whole) {
    // The border around the picture, so that no pixel is written twice.
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const SDL_Rect border[4] = {{0, 0, surface->w, picture.y},
                                {0, picture.y + picture.h, surface->w, surface->h - picture.y - picture.h},
                                {0, picture.y, picture.x, picture.h},
                                {picture.x + picture.w, picture.y, surface->w - picture.x - picture.w, picture.h}};
    SDL_FillRects(surface, border, 4, black);
  }
  DrawScaled(surface, picture, area);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  const int scale = picture.w / kScreenWidth;
  const SDL_Rect changed{picture.x + area.left * scale, picture.y + area.top * scale,
                         (area.right - area.left) * scale, (area.bottom - area.top) * scale};
  if (whole)
    SDL_UpdateWindowSurface(shownIn);
  else
    SDL_UpdateWindowSurfaceRects(shownIn, &changed, 1);
  RememberShown(area, surface->w, surface->h);
}

}  // namespace

bool StartPresenting(SDL_Window* window) {
  shownIn = window;
  shownWhole = false;
  firstExposureDue = true;
  // SDL itself would back the surface with a GL texture unless told not to;
  // a user's SDL_FRAMEBUFFER_ACCELERATION still decides.
  if (!SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION)) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!WantsRenderer() && SurfaceFits(window)) return true;
  return StartRenderer(window);
}

void StopPresenting() {
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  texture = nullptr;
  renderer = nullptr;
  shownIn = nullptr;
}

bool WindowToScreen(int windowX, int windowY, int& x, int& y) {
  // Mouse positions are in window points, the picture in output pixels: on a
  // high-density display one point covers several pixels; take its centre.
  int pointsWide, pointsHigh, width, height;
  SDL_GetWindowSize(shownIn, &pointsWide, &pointsHigh);
  if (!renderer)
    SDL_GetWindowSizeInPixels(shownIn, &width, &height);
  else if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0)
    return false;
  if (pointsWide <= 0 || pointsHigh <= 0) return false;
  const int pixelX = static_cast<int>((2LL * windowX + 1) * width / (2LL * pointsWide));
  const int pixelY = static_cast<int>((2LL * windowY + 1) * height / (2LL * pointsHigh));
  return ScreenPixelAt(PictureIn(width, height), pixelX, pixelY, x, y);
}

void PresentScreen() {
  if (renderer)
    PresentWithRenderer();
  else
    PresentOnSurface();
}

void RepaintWindow() {
  // The window was mapped before the first present, so the exposure that
  // mapping brings finds the picture there already.
  if (firstExposureDue && shownWhole) {
    firstExposureDue = false;
    PresentScreen();  // a new size since is still drawn
    return;
  }
  firstExposureDue = false;
  shownWhole = false;
  PresentScreen();
}
