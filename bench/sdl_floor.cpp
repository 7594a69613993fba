// The floor of the window timings: the least an SDL2 program does to show a
// window like talmerk's. It opens the same window on SDL's window surface
// without acceleration, clears it and shows it once. An arrow key changes
// eight text cells (8 by 14 pixels of the picture, at the window's scale),
// as talmerk's arrow key does, and sends just those; any other key, and
// each change inotify reports in the folder GAME_1 (woken as talmerk's watch
// wakes it, by a thread), clears the window to another colour and shows it
// whole again; ESC ends it.
#include <SDL.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

int main() {
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) scale = std::max(1, std::min(usable.w / 640, usable.h / 350));
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale,
                                        350 * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) return 1;
  Uint8 shade = 170;
  auto show = [&] {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, shade));
    SDL_UpdateWindowSurface(window);
  };
  // Eight cells on a diagonal of the picture, each a rectangle of its own.
  bool cellsLit = false;
  auto showCells = [&] {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return;
    SDL_Rect cells[8];
    for (int i = 0; i < 8; ++i) cells[i] = {(10 * i + 1) * 8 * scale, (3 * i + 1) * 14 * scale, 8 * scale, 14 * scale};
    cellsLit = !cellsLit;
    SDL_FillRects(surface, cells, 8, SDL_MapRGB(surface->format, cellsLit ? 255 : 0, cellsLit ? 255 : 0, shade));
    SDL_UpdateWindowSurfaceRects(window, cells, 8);
  };
  show();
  const Uint32 changed = SDL_RegisterEvents(1);
  const int watch = inotify_init1(IN_CLOEXEC);
  if (watch >= 0 && inotify_add_watch(watch, "GAME_1", IN_MODIFY | IN_CLOSE_WRITE) >= 0)
    std::thread([watch, changed] {
      char events[4096];
      while (read(watch, events, sizeof events) > 0) {
        SDL_Event event{};
        event.type = changed;
        SDL_PushEvent(&event);
      }
    }).detach();
  for (SDL_Event event; SDL_WaitEvent(&event);) {
    if (event.type == SDL_QUIT) break;
    if (event.type != SDL_KEYDOWN && event.type != changed) continue;
    const SDL_Keycode key = event.type == SDL_KEYDOWN ? event.key.keysym.sym : SDLK_UNKNOWN;
    if (key == SDLK_ESCAPE) break;
    if (key == SDLK_LEFT || key == SDLK_RIGHT || key == SDLK_UP || key == SDLK_DOWN) {
      showCells();
      continue;
    }
    shade = shade == 170 ? 85 : 170;
    show();
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
