// ROWS.COM: the screen's rows for the DOSBox tests. "ROWS 43" and "ROWS
// 50" set the colour text mode with the 8-line font in 350 or 400 scan
// lines, "ROWS 12" the VGA's graphics mode 12h; "ROWS" alone writes the
// rows, the font's height and the mode that the BIOS keeps to ROWS.TXT, as
// "50 8 3" and a line end.
#include <cstdint>

#include "platform/dos/dos.h"
#include "platform/files.h"

namespace {

// The command line's first digits, from the program's PSP.
unsigned Argument() {
  const auto* tail = reinterpret_cast<const volatile char*>(std::uintptr_t{0x81});
  unsigned value = 0;
  for (unsigned i = 0; i < 126 && tail[i] != '\r'; ++i)
    if (tail[i] >= '0' && tail[i] <= '9') value = value * 10 + static_cast<unsigned>(tail[i] - '0');
  return value;
}

}  // namespace

int main() {
  const unsigned rows = Argument();
  if (rows == 0) {
    const FileHandle out = Create("ROWS.TXT");
    WrNumber(out, static_cast<std::uint16_t>(dos::BiosByte(0x0484) + 1), 0);
    WrText(out, " ");
    WrNumber(out, dos::BiosWord(0x0485), 0);
    WrText(out, " ");
    WrNumber(out, dos::BiosByte(0x0449), 0);
    WrLineEnd(out);
    Close(out);
    return 0;
  }
  if (rows == 12) {
    dos::Registers r{0x0012, 0, 0, 0};
    dos::Video(r);
    return 0;
  }
  dos::Registers r{static_cast<std::uint16_t>(rows == 50 ? 0x1202 : 0x1201), 0x30, 0, 0};  // the VGA's scan lines
  dos::Video(r);
  r = {0x0003, 0, 0, 0};
  dos::Video(r);
  r = {0x1112, 0, 0, 0};  // the ROM's 8-line font
  dos::Video(r);
  return 0;
}
