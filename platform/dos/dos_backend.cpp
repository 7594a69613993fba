// The DOS backend: a real-mode .COM program on DOS (MS-DOS, FreeDOS,
// DOSBox) with an EGA or VGA.
//
// Implemented (platform/backend.h), in the same rows for every backend:
// [x] picture      the screen itself, in the 640 by 350 mode 10h; without an
//                  EGA or a VGA the program says so and ends
// [x] raster       straight into the EGA planes (ega_raster.cpp)
// [x] keys         from the BIOS, which gives the PC's codes
// [ ] clicks
// [x] waiting      HLT until the next interrupt
// [ ] load's wait  AwaitFinishedFile returns at once
// [x] watching     the watched files' directory entries, looked at twice a
//                  second, and their bytes while their time stamp is recent
// [x] files        INT 21h (int21_files.cpp)
// [ ] folders
// [ ] restart      one game folder, the current directory
// [ ] report told
// [ ] save told
// [ ] screenshot
// [ ] full screen  it always is
// [ ] kept folder
// And the start-up code and the program's image (com_start.cpp, com.ld).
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
// The text screen found at the start: its mode, its rows and the height of
// its font in scan lines, as the BIOS keeps them.
std::uint8_t startMode, startRows, startFontHeight;
constexpr std::uint8_t kModeRows = 25;  // what a text mode set gives
bool vga;

// An EGA with a colour monitor and 128 KB at least (which mode 10h needs
// for its 16 colours), or a VGA.
bool EgaOrVga() {
  dos::Registers r{0x1A00, 0, 0, 0};  // the display combination: VGA BIOSes only
  dos::Video(r);
  const auto active = static_cast<std::uint8_t>(r.bx);
  vga = static_cast<std::uint8_t>(r.ax) == 0x1A && (active == 7 || active == 8);
  if (vga) return true;
  r = {0x1200, 0x0010, 0, 0};  // the EGA's information: BX as it was where there is none
  dos::Video(r);
  const unsigned colour = r.bx >> 8, memory = r.bx & 0xFF;  // 0: a colour monitor; memory in 64 KB less one
  return colour == 0 && memory >= 1 && memory <= 3;
}

// A saved file is found changed by its directory entry, but on a clock of
// 2 seconds a save of the same size in the same tick leaves the entry as it
// was. While a stamp is that recent (within 4 s of now: its own tick and
// the 2 s after it, either way for a clock a little off), the file's bytes
// are compared too, by a sum over them; slot files are small, and larger
// ones are left to their entries.
constexpr long kRecentSeconds = 4;
constexpr std::uint32_t kLargestSummed = 32768;

struct Watch {
  dos::DosName name;
  unsigned tag;
  bool found;
  dos::DirectoryEntry entry;
  bool summed;
  std::uint32_t sum;
};
constexpr unsigned kMaxWatches = 16;
Watch watches[kMaxWatches];
unsigned watchCount;

constexpr std::uint16_t kLookInterval = 9;  // timer ticks: half a second
std::uint16_t lastLook;

long SecondsOfDay(unsigned hour, unsigned minute, unsigned second) { return (hour * 60L + minute) * 60 + second; }

bool Recent(const dos::DirectoryEntry& entry) {
  dos::Registers r{0x2A00, 0, 0, 0};  // the date: year in CX, month in DH, day in DL
  dos::System(r);
  const auto today = static_cast<std::uint16_t>((r.cx - 1980) << 9 | (r.dx >> 8) << 5 | (r.dx & 0xFF));
  r = {0x2C00, 0, 0, 0};  // the time: hours in CH, minutes in CL, seconds in DH
  dos::System(r);
  long now = SecondsOfDay(r.cx >> 8, r.cx & 0xFF, r.dx >> 8);
  // Stamped on another day: taken as the day before, just before midnight.
  if (entry.date != today) now += 24 * 60 * 60L;
  const long age = now - SecondsOfDay(entry.time >> 11, entry.time >> 5 & 63, (entry.time & 31) * 2);
  return age < kRecentSeconds && age > -kRecentSeconds;
}

// FNV-1a over the file's bytes; false if it cannot be read.
bool SumOfBytes(const dos::DosName& name, std::uint32_t& sum) {
  static std::uint8_t chunk[512];
  dos::Registers r{0x3D40, 0, 0, dos::Offset(name)};  // read only, others may read and write
  if (!dos::System(r)) return false;
  const std::uint16_t handle = r.ax;
  sum = 2166136261u;
  bool read;
  for (;;) {
    r = {0x3F00, handle, sizeof chunk, dos::Offset(chunk)};
    read = dos::System(r);
    if (!read || r.ax == 0) break;
    for (unsigned i = 0; i < r.ax; ++i) sum = (sum ^ chunk[i]) * 16777619u;
  }
  r = {0x3E00, handle, 0, 0};
  dos::System(r);
  return read;
}

void Look(Watch& watch) {
  watch.found = dos::FindFile(watch.name, watch.entry);
  watch.summed = watch.found && watch.entry.size <= kLargestSummed && Recent(watch.entry) &&
                 SumOfBytes(watch.name, watch.sum);
}

// A file that appeared, went, or whose entry changed (a save writes a new
// size or time) is reported, and so is one of the same entry whose bytes
// changed while its stamp is recent; one that is there now was written, and
// the viewer follows it.
void LookAtWatchedFiles() {
  std::uint16_t changed = 0;
  std::uint8_t written = kNothingWritten;
  for (unsigned i = 0; i < watchCount; ++i) {
    Watch& watch = watches[i];
    const Watch before = watch;
    Look(watch);
    if (watch.found == before.found &&
        (!watch.found || (watch.entry == before.entry && !(watch.summed && before.summed && watch.sum != before.sum))))
      continue;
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

// Its character code.
std::uint8_t TakeKey() {
  dos::Registers r{0x1000, 0, 0, 0};
  dos::Call<0x16>(r);
  const auto character = static_cast<std::uint8_t>(r.ax);
  const auto scanCode = static_cast<std::uint8_t>(r.ax >> 8);
  if (character == pc::kExtended || character == pc::kAlpha)
    PushExtendedKey(scanCode);
  else
    PushKey(character);
  return character;
}

void Say(const char* line) {
  dos::Registers r{0x0900, 0, 0, dos::Offset(line)};
  dos::System(r);
}

// The font the BIOS loads from its ROM for a height, by INT 10h's AX.
struct RomFont {
  std::uint8_t height;
  std::uint16_t call;
};
constexpr RomFont kRomFonts[] = {{8, 0x1112}, {14, 0x1111}, {16, 0x1114}};

}  // namespace

void EnterGraphics() {
  if (!EgaOrVga()) {
    Say("TALMERK needs an EGA or a VGA.\r\n$");
    dos::Exit(10);
  }
  dos::Registers r{0x0F00, 0, 0, 0};  // the mode now
  dos::Video(r);
  startMode = static_cast<std::uint8_t>(r.ax & 0x7F);
  startRows = static_cast<std::uint8_t>(dos::BiosByte(0x0484) + 1);
  startFontHeight = static_cast<std::uint8_t>(dos::BiosWord(0x0485));
  r = {kEgaMode, 0, 0, 0};
  dos::Video(r);
  // Set always: not every adapter's mode set loads these colours.
  r = {0x1002, 0, 0, dos::Offset(kEgaPalette.data())};
  dos::Video(r);
  ResetScreen();
  ClearInput();
}

// A mode set gives a text mode its 25 rows: other counts (43 or 50 with
// the 8-line font) come back with the scan lines (on the VGA) and the font
// they had. A graphics mode keeps what its mode set gives.
void LeaveGraphics() {
  const bool text = startMode <= 3 || startMode == 7;
  const RomFont* font = nullptr;
  for (const RomFont& rom : kRomFonts)
    if (text && rom.height == startFontHeight && startRows != kModeRows) font = &rom;
  dos::Registers r{};
  if (font && vga) {
    const unsigned lines = startRows * unsigned{startFontHeight};
    r = {static_cast<std::uint16_t>(0x1200 | (lines > 350 ? 2 : lines > 200 ? 1 : 0)), 0x30, 0, 0};
    dos::Video(r);
  }
  r = {startMode, 0, 0, 0};
  dos::Video(r);
  if (font) {
    r = {font->call, 0, 0, 0};
    dos::Video(r);
  }
}

void dos::TakeTypedKeys() {
  while (KeyWaiting()) {
    if (TakeKey() != pc::kEscape) continue;
    LeaveGraphics();
    EmptyFilesBeingWritten();
    Exit(0);
  }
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
