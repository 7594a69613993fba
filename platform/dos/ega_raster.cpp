// The raster of DOS: the four planes of the 640 by 350 mode at A000h, drawn
// into straight. Pixels and spans go in write mode 2: each plane takes its
// bit of the colour where the bit mask is set and keeps its latched byte
// elsewhere, so a read of the byte (which loads the latches) comes before a
// masked write. Glyph rows go in write mode 0 with set/reset: the planes
// of the colour's set bits take the row's bits, the others 0, so one write
// draws the row's eight pixels. The scroll copies through the latches in
// write mode 1.
#include "platform/dos/dos.h"
#include "platform/backend.h"
#include "platform/screen.h"

namespace {

constexpr std::uint16_t kGraphicsController = 0x3CE;  // index; the data port follows
constexpr unsigned kBytesPerRow = kScreenWidth / 8;

// The graphics controller's registers that the drawing changes, as last
// set: each is written only when its value changes, and nothing else
// writes them while the program draws.
struct Register {
  std::uint8_t index;
  std::uint8_t value;
  void Set(std::uint8_t wanted) {
    if (value == wanted) return;
    value = wanted;
    dos::OutWord(kGraphicsController, static_cast<std::uint16_t>(wanted << 8 | index));
  }
  void Force(std::uint8_t wanted) {
    value = static_cast<std::uint8_t>(~wanted);
    Set(wanted);
  }
};
Register setReset{0, 0};          // the value the set/reset planes take: always 0
Register setResetEnable{1, 0};    // write mode 0: the planes that take set/reset
Register mode{5, 0};              // the write mode in its low two bits
Register bitMask{8, 0xFF};

unsigned ByteOf(int x, int y) { return static_cast<unsigned>(y) * kBytesPerRow + static_cast<unsigned>(x) / 8; }

void WriteMasked(unsigned offset, std::uint8_t mask, std::uint8_t colour) {
  mode.Set(2);
  bitMask.Set(mask);
  dos::PlaneByte* byte = dos::Planes(offset);
  static_cast<void>(*byte);  // loads the latches
  *byte = colour;
}

// Every byte from offset up to end colour 0, in write mode 2 with the
// whole bit mask set, where no latch counts.
void Blank(unsigned offset, unsigned end) {
  mode.Set(2);
  bitMask.Set(0xFF);
  for (; offset < end; ++offset) *dos::Planes(offset) = 0;
}

}  // namespace

void RasterPixel(int x, int y, std::uint8_t colour) {
  WriteMasked(ByteOf(x, y), static_cast<std::uint8_t>(0x80 >> (x & 7)), colour);
}

void RasterSpan(int y, int left, int right, std::uint8_t colour) {
  unsigned offset = ByteOf(left, y);
  const unsigned last = ByteOf(right, y);
  const auto leftMask = static_cast<std::uint8_t>(0xFF >> (left & 7));
  const auto rightMask = static_cast<std::uint8_t>(0xFF << (7 - (right & 7)));
  if (offset == last) {
    WriteMasked(offset, leftMask & rightMask, colour);
    return;
  }
  WriteMasked(offset, leftMask, colour);
  bitMask.Set(0xFF);
  while (++offset < last) *dos::Planes(offset) = colour;
  WriteMasked(last, rightMask, colour);
}

void RasterGlyphRow(int x, int y, std::uint8_t bits, std::uint8_t colour) {
  mode.Set(0);
  bitMask.Set(0xFF);
  setResetEnable.Set(static_cast<std::uint8_t>(~colour & 15));
  *dos::Planes(ByteOf(x, y)) = bits;
}

void RasterScrollUp(int rows) {
  const unsigned kept = static_cast<unsigned>(kScreenHeight - rows) * kBytesPerRow;
  const unsigned from = static_cast<unsigned>(rows) * kBytesPerRow;
  mode.Set(1);  // each write stores the latches the read before it loaded
  for (unsigned offset = 0; offset < kept; ++offset) *dos::Planes(offset) = *dos::Planes(offset + from);
  Blank(kept, kScreenHeight * kBytesPerRow);
}

// Comes first, right after the mode is set: the registers are set as the
// other calls take them to be.
void RasterClear() {
  for (Register* reg : {&setReset, &setResetEnable, &mode, &bitMask}) reg->Force(reg->value);
  Blank(0, kScreenHeight * kBytesPerRow);
}
