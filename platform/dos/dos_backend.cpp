// The DOS backend: a real-mode .COM program on DOS (MS-DOS, FreeDOS,
// DOSBox) with an EGA or VGA.
//
// Implements: picture (the screen itself, in the 640 by 350 mode 10h, drawn
// straight into its planes; ega_raster.cpp), input (keys from the BIOS,
// which gives the PC's codes), waiting (HLT until the next interrupt),
// watching (the watched files' directory entries, looked at twice a
// second), the files (INT 21h; dos_files.cpp), the start-up code and the
// program's image (com_start.cpp, com.ld).
// Not: clicks, drops, screenshots, title, full screen (it always is), a
// fresh start in another folder.
#include <array>

#include "platform/backend.h"
#include "platform/dos/dos.h"
#include "platform/pc_keys.h"

namespace {

// The EGA's colour number of a colour: rgbRGB, the capitals the two-thirds
// bits, the others the one-third bits.
constexpr std::uint8_t EgaColour(const Rgb& colour) {
  std::uint8_t number = 0;
  const std::uint8_t levels[3] = {colour.r, colour.g, colour.b};
  for (int i = 0; i < 3; ++i) {
    const int third = levels[i] * 3 / 255;  // 0 to 3 thirds
    if (third & 2) number |= static_cast<std::uint8_t>(4 >> i);
    if (third & 1) number |= static_cast<std::uint8_t>(32 >> i);
  }
  return number;
}

// The sixteen palette registers and the border, colour 0.
constexpr std::array<std::uint8_t, 17> EgaPalette() {
  std::array<std::uint8_t, 17> registers{};
  for (int i = 0; i < 16; ++i) registers[static_cast<std::size_t>(i)] = EgaColour(kPalette[i]);
  return registers;
}
constexpr std::array<std::uint8_t, 17> kEgaPalette = EgaPalette();
static_assert(kEgaPalette[6] == 0x14 && kEgaPalette[9] == 0x39 && kEgaPalette[15] == 0x3F);

constexpr std::uint8_t kEgaMode = 0x10;  // 640 by 350, 16 colours
std::uint8_t startMode;

struct Watch {
  dos::DosName name;
  unsigned tag;
  bool found;
  dos::DirectoryEntry entry;
};
constexpr unsigned kMaxWatches = 16;
Watch watches[kMaxWatches];
unsigned watchCount;

constexpr std::uint16_t kLookInterval = 9;  // timer ticks: half a second
std::uint16_t lastLook;

void Look(Watch& watch) { watch.found = dos::FindFile(watch.name, watch.entry); }

// A file that appeared, went, or whose entry changed (a save writes a new
// size or time) is reported; one that is there now was written, and the
// viewer follows it.
void LookAtWatchedFiles() {
  std::uint16_t changed = 0;
  std::uint8_t written = kNothingWritten;
  for (unsigned i = 0; i < watchCount; ++i) {
    Watch& watch = watches[i];
    const bool found = watch.found;
    const dos::DirectoryEntry entry = watch.entry;
    Look(watch);
    if (watch.found == found && (!found || watch.entry == entry)) continue;
    changed |= static_cast<std::uint16_t>(1u << watch.tag);
    if (watch.found) written = static_cast<std::uint8_t>(watch.tag);
  }
  if (changed) PushFilesChanged(changed, written);
  lastLook = dos::Ticks();
}

// INT 16h's enhanced calls: 11h tells whether a key waits, 10h takes it, as
// the character code in AL and the scan code in AH.
bool KeyWaiting() {
  std::uint16_t ax = 0x1100;
  bool none;
  asm volatile("int $0x16" : "+a"(ax), "=@ccz"(none) : : "memory");
  return !none;
}

void TakeKey() {
  dos::Registers r{0x1000, 0, 0, 0};
  dos::Call<0x16>(r);
  const auto character = static_cast<std::uint8_t>(r.ax);
  const auto scanCode = static_cast<std::uint8_t>(r.ax >> 8);
  if (character == pc::kExtended || character == pc::kAlpha)
    PushExtendedKey(scanCode);
  else
    PushKey(character);
}

}  // namespace

void EnterGraphics() {
  dos::Registers r{0x0F00, 0, 0, 0};  // the mode now
  dos::Video(r);
  startMode = static_cast<std::uint8_t>(r.ax & 0x7F);
  r = {kEgaMode, 0, 0, 0};
  dos::Video(r);
  // Set always: not every adapter's mode set loads these colours.
  r = {0x1002, 0, 0, dos::Offset(kEgaPalette.data())};
  dos::Video(r);
  ResetScreen();
  ClearInput();
}

void LeaveGraphics() {
  dos::Registers r{startMode, 0, 0, 0};
  dos::Video(r);
}

void WatchFile(std::span<const char> name, unsigned tag) {
  if (watchCount == kMaxWatches) return;
  Watch& watch = watches[watchCount++];
  dos::CopyName(name, watch.name);
  watch.tag = tag;
  Look(watch);
  lastLook = dos::Ticks();
}

InputEvent ReadInput() {
  for (;;) {
    if (InputWaiting()) return TakeInput();
    if (KeyWaiting()) {
      TakeKey();
    } else if (static_cast<std::uint16_t>(dos::Ticks() - lastLook) >= kLookInterval) {
      LookAtWatchedFiles();
    } else {
      // Until the next interrupt: the timer's, a key's.
      asm volatile("sti\n\thlt");
    }
  }
}

// The slot files are looked at twice a second, by their directory entries:
// what is there when a load comes is what is read.
void AwaitFinishedFile(unsigned) {}

// The screen has no title: D and a followed save say nothing, as on the PC.
void TellReportStart(std::span<const char>, ReportStart) {}
void TellSaveFollowed(std::uint16_t) {}
