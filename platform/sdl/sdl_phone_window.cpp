// A second, small window, "TALMERK - phone": the QR code of the address that
// --serve gives and the address under it, for a start from the menu, with
// no terminal to print them in. Closing it leaves the viewer running; while
// it is open SDL quits on no window's close, so the viewer's is told here.
#include <string>
#include <vector>

#include "platform/shared/glyph_table.h"
#include "platform/pc_keys.h"
#include "platform/backend.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_window.h"

namespace {

constexpr int kModulePixels = 6;
constexpr int kQuietModules = 4;
constexpr int kMargin = 16;

SDL_Window* phone;
std::vector<bool> code;
int codeSize;
std::string address;

void Draw() {
  SDL_Surface* surface = SDL_GetWindowSurface(phone);
  if (!surface) return;
  const Uint32 white = SDL_MapRGB(surface->format, 255, 255, 255);
  const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
  SDL_FillRect(surface, nullptr, white);
  const int codeLeft = (surface->w - codeSize * kModulePixels) / 2;
  const int codeTop = kQuietModules * kModulePixels;
  for (int y = 0; y < codeSize; ++y)
    for (int x = 0; x < codeSize; ++x) {
      if (!code[static_cast<std::size_t>(y * codeSize + x)]) continue;
      const SDL_Rect module{codeLeft + x * kModulePixels, codeTop + y * kModulePixels, kModulePixels, kModulePixels};
      SDL_FillRect(surface, &module, black);
    }
  const int textLeft = (surface->w - static_cast<int>(address.size()) * kGlyphWidth) / 2;
  const int textTop = codeTop + (codeSize + kQuietModules) * kModulePixels;
  for (std::size_t i = 0; i < address.size(); ++i)
    for (int row = 0; row < kGlyphHeight; ++row)
      for (int column = 0; column < kGlyphWidth; ++column) {
        if (!((kGlyphs[static_cast<unsigned char>(address[i])][row] << column) & 0x80)) continue;
        const SDL_Rect pixel{textLeft + static_cast<int>(i) * kGlyphWidth + column, textTop + row, 1, 1};
        SDL_FillRect(surface, &pixel, black);
      }
  SDL_UpdateWindowSurface(phone);
}

}  // namespace

void OpenPhoneWindow(const std::vector<bool>& modules, int size, const char* url) {
  code = modules;
  codeSize = size;
  address = url;
  const int codeWidth = (size + 2 * kQuietModules) * kModulePixels;
  const int textWidth = static_cast<int>(address.size()) * kGlyphWidth + 2 * kMargin;
  phone = SDL_CreateWindow("TALMERK - phone", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                           codeWidth > textWidth ? codeWidth : textWidth, codeWidth + kGlyphHeight + kMargin, 0);
  if (phone) Draw();
}

bool InPhoneWindow(Uint32 windowID) { return phone && windowID == SDL_GetWindowID(phone); }

bool OnPhoneWindowEvent(const SDL_WindowEvent& event) {
  if (!phone) return false;
  if (!InPhoneWindow(event.windowID)) {
    // The viewer's window closed, with this one still open.
    if (event.event != SDL_WINDOWEVENT_CLOSE) return false;
    PushKey(pc::kEscape);
    return true;
  }
  if (event.event == SDL_WINDOWEVENT_CLOSE) {
    SDL_DestroyWindow(phone);
    phone = nullptr;
  } else if (event.event == SDL_WINDOWEVENT_EXPOSED || event.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
    Draw();
  }
  return true;
}
