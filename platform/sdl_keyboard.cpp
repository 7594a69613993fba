// SDL events become PC BIOS key codes here, and only here.
//
// Printable characters come from SDL's text input, so the user's keyboard
// layout decides what a key types. Keys without a character give 0 and then
// their PC scan code, as the BIOS does.
#include <cstdint>

#include "platform/cp437_from_unicode.h"
#include "platform/screen.h"
#include "platform/sdl_backend.h"

namespace {

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kAlphaCharacter = 0xE0;  // the BIOS gives it as 0 and a scan code

struct CharacterKey {
  SDL_Keycode key;
  std::uint8_t code;
};

// Keys whose character code SDL's text input does not deliver.
constexpr CharacterKey kCharacterKeys[] = {
    {SDLK_ESCAPE, 0x1B}, {SDLK_RETURN, 0x0D}, {SDLK_KP_ENTER, 0x0D}, {SDLK_BACKSPACE, 0x08}, {SDLK_TAB, 0x09},
};

struct ExtendedKey {
  SDL_Scancode scancode;
  std::uint8_t pcScan;
  bool keypad;  // a digit while NumLock is on and Shift is not held
};

constexpr ExtendedKey kExtendedKeys[] = {
    {SDL_SCANCODE_UP, 0x48, false},     {SDL_SCANCODE_DOWN, 0x50, false},    {SDL_SCANCODE_LEFT, 0x4B, false},
    {SDL_SCANCODE_RIGHT, 0x4D, false},  {SDL_SCANCODE_PAGEUP, 0x49, false},  {SDL_SCANCODE_PAGEDOWN, 0x51, false},
    {SDL_SCANCODE_HOME, 0x47, false},   {SDL_SCANCODE_END, 0x4F, false},     {SDL_SCANCODE_INSERT, 0x52, false},
    {SDL_SCANCODE_DELETE, 0x53, false}, {SDL_SCANCODE_F1, 0x3B, false},      {SDL_SCANCODE_F2, 0x3C, false},
    {SDL_SCANCODE_F3, 0x3D, false},     {SDL_SCANCODE_F4, 0x3E, false},      {SDL_SCANCODE_F5, 0x3F, false},
    {SDL_SCANCODE_F6, 0x40, false},     {SDL_SCANCODE_F7, 0x41, false},      {SDL_SCANCODE_F8, 0x42, false},
    {SDL_SCANCODE_F9, 0x43, false},     {SDL_SCANCODE_F10, 0x44, false},     {SDL_SCANCODE_F11, 0x85, false},
    {SDL_SCANCODE_F12, 0x86, false},    {SDL_SCANCODE_KP_8, 0x48, true},     {SDL_SCANCODE_KP_2, 0x50, true},
    {SDL_SCANCODE_KP_4, 0x4B, true},    {SDL_SCANCODE_KP_6, 0x4D, true},     {SDL_SCANCODE_KP_9, 0x49, true},
    {SDL_SCANCODE_KP_3, 0x51, true},    {SDL_SCANCODE_KP_7, 0x47, true},     {SDL_SCANCODE_KP_1, 0x4F, true},
    {SDL_SCANCODE_KP_0, 0x52, true},    {SDL_SCANCODE_KP_PERIOD, 0x53, true},
};

struct MainBlockKey {
  SDL_Scancode scancode;
  std::uint8_t pcScan;
};

// PC scan codes of the main block, by the key's place on the keyboard: Alt
// with a letter gives them, and so does a key that types character E0h.
constexpr MainBlockKey kMainBlock[] = {
    {SDL_SCANCODE_1, 0x02},          {SDL_SCANCODE_2, 0x03},         {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},          {SDL_SCANCODE_5, 0x06},         {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},          {SDL_SCANCODE_8, 0x09},         {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},          {SDL_SCANCODE_MINUS, 0x0C},     {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_Q, 0x10},          {SDL_SCANCODE_W, 0x11},         {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},          {SDL_SCANCODE_T, 0x14},         {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},          {SDL_SCANCODE_I, 0x17},         {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},          {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_A, 0x1E},          {SDL_SCANCODE_S, 0x1F},         {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},          {SDL_SCANCODE_G, 0x22},         {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},          {SDL_SCANCODE_K, 0x25},         {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},  {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_BACKSLASH, 0x2B},  {SDL_SCANCODE_Z, 0x2C},         {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},          {SDL_SCANCODE_V, 0x2F},         {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},          {SDL_SCANCODE_M, 0x32},         {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},     {SDL_SCANCODE_SLASH, 0x35},     {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
};

// Codes waiting to be returned; one key press gives at most a few.
std::uint8_t queue[64];
unsigned queueHead, queueTail;
// Scan code of the last key pressed, for a character E0h that it types.
std::uint8_t lastPcScan;
// The text that follows a key already taken as Ctrl or Alt with a letter.
bool swallowText;

void Push(std::uint8_t code) {
  if (queueTail - queueHead < sizeof queue) queue[queueTail++ % sizeof queue] = code;
}

void PushExtended(std::uint8_t pcScan) {
  Push(0);
  Push(pcScan);
}

std::uint8_t PcScanCode(SDL_Scancode scancode) {
  for (const MainBlockKey& key : kMainBlock)
    if (key.scancode == scancode) return key.pcScan;
  return 0;
}

void OnKeyDown(const SDL_Keysym& keysym) {
  const Uint16 mods = keysym.mod;
  swallowText = false;
  if ((keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER) && (mods & KMOD_ALT)) {
    ToggleFullscreen();
    return;
  }
  lastPcScan = PcScanCode(keysym.scancode);
  for (const CharacterKey& key : kCharacterKeys) {
    if (key.key == keysym.sym) {
      Push(key.code);
      return;
    }
  }
  for (const ExtendedKey& key : kExtendedKeys) {
    if (key.scancode != keysym.scancode) continue;
    // With NumLock on the keypad types digits, through text input.
    if (key.keypad && (mods & KMOD_NUM) && !(mods & KMOD_SHIFT)) return;
    PushExtended(key.pcScan);
    return;
  }
  const bool letter = keysym.sym >= SDLK_a && keysym.sym <= SDLK_z;
  if (!letter) return;
  if ((mods & KMOD_CTRL) && !(mods & KMOD_ALT)) {
    Push(static_cast<std::uint8_t>(keysym.sym - SDLK_a + 1));
    swallowText = true;
  } else if ((mods & KMOD_LALT) && !(mods & KMOD_CTRL) && lastPcScan != 0) {
    // Right Alt is left alone: on many layouts it is AltGr and types characters.
    PushExtended(lastPcScan);
    swallowText = true;
  }
}

// Decodes one UTF-8 sequence; false at the end or on a malformed one.
bool NextCharacter(const char*& text, std::uint32_t& character) {
  const auto lead = static_cast<unsigned char>(*text);
  if (lead == 0) return false;
  int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0) return false;
  character = extra == 0 ? lead : lead & (0x3F >> extra);
  ++text;
  for (; extra > 0; --extra, ++text) {
    const auto next = static_cast<unsigned char>(*text);
    if ((next & 0xC0) != 0x80) return false;
    character = character << 6 | (next & 0x3F);
  }
  return true;
}

void OnTextInput(const char* text) {
  if (swallowText) {
    swallowText = false;
    return;
  }
  std::uint32_t character;
  while (NextCharacter(text, character)) {
    const int code = Cp437FromUnicode(character);
    if (code < 0) continue;  // not in the PC character set
    if (code == kAlphaCharacter)
      PushExtended(lastPcScan);
    else
      Push(static_cast<std::uint8_t>(code));
  }
}

void OnWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      PresentScreen();
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // The key-up of a held Alt goes to the other window; forget it here.
      SDL_SetModState(static_cast<SDL_Keymod>(SDL_GetModState() & (KMOD_NUM | KMOD_CAPS)));
      swallowText = false;
      break;
    default:
      break;
  }
}

void Translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
      OnKeyDown(event.key.keysym);
      break;
    case SDL_TEXTINPUT:
      OnTextInput(event.text.text);
      break;
    case SDL_WINDOWEVENT:
      OnWindowEvent(event.window);
      break;
    case SDL_RENDER_TARGETS_RESET:
      PresentScreen();
      break;
    case SDL_QUIT:  // the window closed, SIGINT or SIGTERM: leave the usual way
      Push(kEscape);
      break;
    default:
      break;
  }
}

}  // namespace

std::uint8_t ReadKey() {
  if (queueHead == queueTail) {
    PresentScreen();
    while (queueHead == queueTail) {
      SDL_Event event;
      if (SDL_WaitEvent(&event))
        Translate(event);
      else
        Push(kEscape);  // the event queue is gone: nothing more can come
    }
  }
  return queue[queueHead++ % sizeof queue];
}
