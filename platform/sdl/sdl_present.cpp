// The picture in the SDL2 window: the framebuffer scaled by the largest whole
// factor that fits, with square pixels, centred on black.
//
// The picture is small and changes once per key, so by default it is drawn
// in software into SDL's window surface, only where it changed: no GL driver
// is loaded. SDL_FRAMEBUFFER_ACCELERATION set by the user lets SDL back that
// surface as it likes; SDL_RENDER_DRIVER, and a high-density screen whose
// window surface is smaller than the window in real pixels (the system would
// blur it), get SDL's renderer.
#include <cstring>
#include <span>

#include "platform/backend.h"
#include "platform/shared/fitting.h"
#include "platform/window/screen_changes.h"
#include "platform/sdl/sdl_backend.h"

namespace {

SDL_Window* shownIn;
SDL_Renderer* renderer;  // null: the window surface
SDL_Texture* texture;
Uint32 argbPalette[16];

// Whether the window shows the picture, and at which size.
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

// A new size, or a window that lost its picture, is drawn whole.
bool ShownWholeAt(int width, int height) { return shownWhole && width == shownWidth && height == shownHeight; }

void RememberShown(int width, int height) {
  shownWhole = true;
  shownWidth = width;
  shownHeight = height;
}

void PresentWithRenderer() {
  // The output size in real pixels, so high-density displays stay sharp.
  int width, height;
  if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) return;
  if (TakeScreenChanges(!ShownWholeAt(width, height)).empty()) return;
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
  RememberShown(width, height);
}

// Draws an area of the framebuffer into the surface: each output pixel
// written once, its colour straight from the colour index.
void DrawScaled(SDL_Surface* surface, const PictureRect& picture, const Uint32 (&colours)[16], const ScreenArea& area) {
  const int scale = picture.scale;
  const std::uint8_t* source = ScreenPixels();
  const std::size_t rowBytes = sizeof(Uint32) * static_cast<std::size_t>(area.width * scale);
  for (int y = area.y; y < area.y + area.height; ++y) {
    const std::uint8_t* from = source + y * kScreenWidth;
    auto* first = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(surface->pixels) +
                                            (picture.y + y * scale) * surface->pitch) +
                  picture.x + area.x * scale;
    Uint32* out = first;
    for (int x = area.x; x < area.x + area.width; ++x) {
      const Uint32 colour = colours[from[x] & 15];
      for (int i = 0; i < scale; ++i) *out++ = colour;
    }
    for (int i = 1; i < scale; ++i) std::memcpy(reinterpret_cast<std::uint8_t*>(first) + i * surface->pitch, first, rowBytes);
  }
}

void PresentOnSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(shownIn);
  if (!surface || (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)) return;
  // Only what changed since the last present is drawn and sent.
  const bool whole = !ShownWholeAt(surface->w, surface->h);
  const std::span<const ScreenArea> changes = TakeScreenChanges(whole);
  const PictureRect picture = PictureIn(surface->w, surface->h);
  if (whole) {
    // The border around the picture, so that no pixel is written twice.
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const SDL_Rect border[4] = {{0, 0, surface->w, picture.y},
                                {0, picture.y + picture.height, surface->w, surface->h - picture.y - picture.height},
                                {0, picture.y, picture.x, picture.height},
                                {picture.x + picture.width, picture.y, surface->w - picture.x - picture.width, picture.height}};
    SDL_FillRects(surface, border, 4, black);
  }
  Uint32 colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = SDL_MapRGB(surface->format, kPalette[i].r, kPalette[i].g, kPalette[i].b);
  SDL_Rect sent[kMaxScreenChanges];
  int count = 0;
  for (const ScreenArea& area : changes) {
    DrawScaled(surface, picture, colours, area);
    sent[count++] = {picture.x + area.x * picture.scale, picture.y + area.y * picture.scale,
                     area.width * picture.scale, area.height * picture.scale};
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole)
    SDL_UpdateWindowSurface(shownIn);
  else if (count > 0)
    SDL_UpdateWindowSurfaceRects(shownIn, sent, count);
  RememberShown(surface->w, surface->h);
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
