// The SDL event loop: each event goes to the keyboard, the window or the
// input queue.
#include "platform/backend.h"
#include "platform/window/debounce.h"
#include "platform/pc_keys.h"
#include "platform/sdl/sdl_backend.h"

namespace {

void OnWindowEvent(const SDL_WindowEvent& event) {
  if (OnPhoneWindowEvent(event)) return;
  switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
      RepaintWindow();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:  // a new size is drawn whole
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      PresentScreen();  // otherwise the window keeps its picture: only a change is sent
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      ForgetHeldKeys();
      break;
    default:
      break;
  }
}

// A key ends a notice in the title; PrintScreen, Ctrl+F5 and Alt+Enter are
// the window's own, every other key is the viewer's. Ctrl+O is the viewer's
// too, and opens the folder chooser.
void OnKeyEvent(const SDL_KeyboardEvent& event) {
  EndTitleNotice();
  const SDL_Scancode place = event.keysym.scancode;
  const Uint16 mods = event.keysym.mod;
  const bool ctrlOnly = (mods & KMOD_CTRL) && !(mods & (KMOD_SHIFT | KMOD_ALT | KMOD_GUI));
  if (place == SDL_SCANCODE_PRINTSCREEN || (place == SDL_SCANCODE_F5 && ctrlOnly)) {
    SaveScreenshot();
    return;
  }
  if ((place == SDL_SCANCODE_RETURN || place == SDL_SCANCODE_KP_ENTER) && (mods & KMOD_ALT)) {
    ToggleFullscreen();
    return;
  }
  OnKeyDown(event);
  if (event.keysym.sym == SDLK_o && ctrlOnly && !event.repeat) ChooseFolder();
}

void OnMouseDown(const SDL_MouseButtonEvent& event) {
  int x, y;
  if (event.button == SDL_BUTTON_LEFT && !InPhoneWindow(event.windowID) && WindowToScreen(event.x, event.y, x, y))
    PushClick(x, y);
}

void Translate(const SDL_Event& event) {
  if (IsWatchEvent(event)) {
    OnWatchEvent();
    return;
  }
  if (PassOver(event)) return;
  if (IsChooserEvent(event)) {
    OnChooserEvent(event);
    return;
  }
  switch (event.type) {
    case SDL_KEYDOWN:
      OnKeyEvent(event.key);
      break;
    case SDL_TEXTINPUT:
      OnTextInput(event.text.text);
      break;
    case SDL_MOUSEBUTTONDOWN:
      OnMouseDown(event.button);
      break;
    case SDL_WINDOWEVENT:
      OnWindowEvent(event.window);
      break;
    case SDL_DROPFILE:
      OnDrop(event.drop.file);
      SDL_free(event.drop.file);
      break;
    case SDL_SYSWMEVENT:
      if (IsFrameChange(event)) OnFrameChange();
      break;
    case SDL_RENDER_TARGETS_RESET:
      RepaintWindow();
      break;
    case SDL_QUIT:  // the window closed, SIGINT, SIGTERM or SIGHUP: leave the usual way
      PushKey(pc::kEscape);
      break;
    default:
      break;
  }
}

// Waits for the next event, at most timeout milliseconds (-1: no limit),
// and handles it, then pushes the changes that are due; false when no event
// came.
bool HandleNextEvent(int timeout) {
  SDL_Event event;
  const bool came = timeout >= 0 ? SDL_WaitEventTimeout(&event, timeout) : SDL_WaitEvent(&event);
  if (came) Translate(event);
  PushDueChanges(SDL_GetTicks64());
  return came;
}

}  // namespace

InputEvent ReadInput() {
  PresentScreen();
  while (!InputWaiting()) {
    // While changes are held back the wait ends when they are due.
    const int due = ChangesDueIn(SDL_GetTicks64());
    if (!HandleNextEvent(due) && due < 0) PushKey(pc::kEscape);  // the event queue is gone: nothing more can come
  }
  return TakeInput();
}

void AwaitFinishedFile(unsigned tag) {
  TakeWatchChanges();
  const std::uint64_t since = SDL_GetTicks64();
  for (int wait; !EscapeWaiting() && (wait = WaitBeforeReading(tag, since, SDL_GetTicks64())) >= 0;)
    HandleNextEvent(wait);
  TellSaveRead(GaveUpWaiting(tag));
}
