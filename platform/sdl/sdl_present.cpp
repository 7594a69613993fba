// The picture in the SDL2 window: the framebuffer scaled by the largest whole
// factor that fits, with square pixels, centred on black.
#include <algorithm>

#include "platform/backend.h"
#include "platform/sdl/sdl_backend.h"

namespace {

SDL_Window* shownIn;
SDL_Renderer* renderer;
SDL_Texture* texture;
Uint32 argbPalette[16];

// Where the picture lies in an output of width by height real pixels.
SDL_Rect PictureIn(int width, int height) {
  const int scale = FittingScale(width, height);
  return {(width - kScreenWidth * scale) / 2, (height - kScreenHeight * scale) / 2, kScreenWidth * scale,
          kScreenHeight * scale};
}

}  // namespace

int FittingScale(int width, int height) {
  return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
}

bool StartPresenting(SDL_Window* window) {
  shownIn = window;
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

void StopPresenting() {
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  texture = nullptr;
  renderer = nullptr;
  shownIn = nullptr;
}

bool WindowToScreen(int wx, int wy, int& px, int& py) {
  // Mouse events come in window coordinates, the picture lies in real pixels.
  int points, pointsHigh, width, height;
  SDL_GetWindowSize(shownIn, &points, &pointsHigh);
  if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || points <= 0 || pointsHigh <= 0) return false;
  const SDL_Rect picture = PictureIn(width, height);
  const int x = wx * width / points - picture.x, y = wy * height / pointsHigh - picture.y;
  if (x < 0 || y < 0 || x >= picture.w || y >= picture.h) return false;
  px = x * kScreenWidth / picture.w;
  py = y * kScreenHeight / picture.h;
  return true;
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
  const SDL_Rect picture = PictureIn(width, height);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, &picture);
  SDL_RenderPresent(renderer);
}
