// Display backend with no window: the framebuffer only, keys from a script.
#include <cstring>

#include "platform/framebuffer.h"
#include "platform/offscreen.h"
#include "platform/screen.h"

namespace {
std::span<const std::uint8_t> script;
std::size_t nextKey = 0;
KeyHook keyHook = nullptr;
std::uint8_t finalScreen[kScreenWidth * kScreenHeight];
constexpr std::uint8_t kEscape = 0x1B;
}  // namespace

void SetKeyScript(std::span<const std::uint8_t> keys) {
  script = keys;
  nextKey = 0;
}

void SetKeyHook(KeyHook hook) { keyHook = hook; }

const std::uint8_t* FinalScreen() { return finalScreen; }

void EnterGraphics() { ResetScreen(); }

void LeaveGraphics() {}

std::uint8_t ReadKey() {
  if (keyHook) keyHook(nextKey);
  const std::uint8_t key = nextKey < script.size() ? script[nextKey++] : kEscape;
  // ESC always ends the run, whether it comes alone or after a 0.
  if (key == kEscape) std::memcpy(finalScreen, ScreenPixels(), sizeof finalScreen);
  return key;
}
