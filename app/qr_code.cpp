/*
 * Encodes text with libqrencode and draws the result in half-block characters. QrCodeText takes
 * the grid of modules from QrModules, treats whatever lies outside it as light, which makes the
 * margin, and folds two rows into each line.
 */
#include "app/qr_code.h"

#include <qrencode.h>

namespace {
constexpr int kQuiet = 4;
}  // namespace

bool QrModules(const char* text, std::vector<bool>& modules, int& size) {
  QRcode* code = QRcode_encodeString(text, 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  if (!code) return false;
  size = code->width;
  modules.resize(static_cast<std::size_t>(size * size));
  // The lowest bit of each byte is the module's colour.
  for (std::size_t i = 0; i < modules.size(); ++i) modules[i] = code->data[i] & 1;
  QRcode_free(code);
  return true;
}

std::string QrCodeText(const char* text, bool colours) {
  std::vector<bool> modules;
  int size;
  if (!QrModules(text, modules, size)) return "";
  const auto dark = [&](int x, int y) {
    x -= kQuiet;
    y -= kQuiet;
    return x >= 0 && y >= 0 && x < size && y < size && modules[static_cast<std::size_t>(y * size + x)];
  };
  constexpr const char* kBlocks[] = {" ", "\u2584", "\u2580", "\u2588"};  // by top dark, bottom dark
  const int across = size + 2 * kQuiet;
  std::string out;
  // A QR code's size is odd, so the last line lacks a second row; dark finds it outside the grid
  // and light.
  for (int y = 0; y < across; y += 2) {
    if (colours) out += "\x1b[30;47m";
    for (int x = 0; x < across; ++x) out += kBlocks[2 * dark(x, y) + dark(x, y + 1)];
    if (colours) out += "\x1b[0m";
    out += '\n';
  }
  return out;
}
