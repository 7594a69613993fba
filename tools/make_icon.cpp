// make-icon: the program's icon, a level panel with a few unit markers in the
// program's own colours, as an indexed PNG of SIZE by SIZE pixels.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/window/indexed_png.h"
#include "platform/posix/picture_file.h"

namespace {

enum : std::uint8_t { kBlack = 0, kGreen = 2, kRed = 4, kLightBlue = 9, kYellow = 14, kWhite = 15 };

struct Marker {
  int x, y;  // centre, on a 16 by 16 grid
  bool plus;
  std::uint8_t colour;
};

// A live alien, a sleeping one, a live and a dead soldier.
constexpr Marker kMarkers[] = {
    {4, 4, false, kRed}, {11, 5, true, kGreen}, {5, 11, true, kYellow}, {11, 11, false, kLightBlue}};

}  // namespace

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < 16) {
    std::fputs("usage: make-icon SIZE OUT.png (SIZE at least 16)\n", stderr);
    return 2;
  }
  // The design in blocks of unit pixels, centred; the frame on the edge.
  const int unit = size / 16;
  const int offset = (size - 16 * unit) / 2;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size * size), kBlack);
  const auto block = [&](int gx, int gy, std::uint8_t colour) {
    for (int y = 0; y < unit; ++y)
      for (int x = 0; x < unit; ++x) pixels[(offset + gy * unit + y) * size + offset + gx * unit + x] = colour;
  };
  for (int i = 0; i < size; ++i)
    for (int t = 0; t < unit; ++t) {
      pixels[t * size + i] = pixels[(size - 1 - t) * size + i] = kWhite;
      pixels[i * size + t] = pixels[i * size + size - 1 - t] = kWhite;
    }
  for (const Marker& m : kMarkers)
    for (int d = -2; d <= 2; ++d) {
      if (m.plus) {
        block(m.x + d, m.y, m.colour);
        block(m.x, m.y + d, m.colour);
      } else {
        block(m.x + d, m.y + d, m.colour);
        block(m.x + d, m.y - d, m.colour);
      }
    }
  if (!WritePictureFile(argv[2], EncodeIndexedPng(pixels.data(), size, size))) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
