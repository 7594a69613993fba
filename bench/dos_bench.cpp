// BENCH.COM: the first screen and a slot key of the viewer on DOS, timed
// with the PIT in the time of the machine it runs on (in DOSBox at
// cycles=3000, a slow 386), and the most stack they took. Run by
// scripts/bench-dos in a game folder whose slots hold 1000 units each;
// writes BENCH.TXT.
#include <cstring>

#include "platform/files.h"
#include "viewer/viewer.h"

extern "C" char __bss_end[];  // com.ld: the stack lies above

namespace {

void OutByte(std::uint16_t port, std::uint8_t value) { asm volatile("outb %0, %1" : : "a"(value), "Nd"(port)); }

std::uint8_t InByte(std::uint16_t port) {
  std::uint8_t value;
  asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

// The PIT's channel 0 as a rate generator: it counts down from 65536 at
// 1.193182 MHz and ticks the BIOS clock at each 0, as the BIOS's square
// wave does, but it can be read in between.
void CountSteadily(bool steadily) {
  OutByte(0x43, steadily ? 0x34 : 0x36);
  OutByte(0x40, 0);
  OutByte(0x40, 0);
}

// The time in PIT counts: the BIOS ticks and the count since the last.
std::uint32_t Now() {
  using LowMemoryLong = volatile std::uint32_t __attribute__((address_space(257)));
  asm volatile("cli");
  OutByte(0x43, 0x00);  // latch channel 0
  const std::uint8_t low = InByte(0x40), high = InByte(0x40);
  std::uint32_t ticks = *reinterpret_cast<LowMemoryLong*>(std::uintptr_t{0x046C});
  OutByte(0x20, 0x0A);  // the interrupt controller's requests
  const bool tickPending = InByte(0x20) & 1;
  asm volatile("sti");
  // Reached 0 and begun again, the BIOS not told yet.
  if (tickPending) ++ticks;
  return (ticks << 16) + ((0x10000u - (static_cast<std::uint32_t>(high) << 8 | low)) & 0xFFFF);
}

std::uint32_t Microseconds(std::uint32_t counts) { return counts / 1000 * 838 + counts % 1000 * 838 / 1000; }

FileHandle out;

void Put(const char* name, std::uint32_t value) {
  char digits[12] = {};
  NumToText(value, 10, std::span(digits, sizeof digits - 1));
  WrText(out, std::span(name, std::strlen(name)));
  WrText(out, digits);
  WrLineEnd(out);
}

}  // namespace

int main() {
  // The stack below this frame, marked, so that what the runs took shows.
  char here;
  char* const top = &here - 64;
  std::memset(__bss_end, 0x5A, static_cast<std::size_t>(top - __bss_end));

  CountSteadily(true);
  const std::uint32_t start = Now();
  ViewerStart();
  const std::uint32_t firstScreen = Now() - start;
  const std::uint32_t before = Now();
  ViewerHandle({InputEvent::kKey, '2', 0, 0, 0});
  const std::uint32_t slotKey = Now() - before;
  ViewerHandle({InputEvent::kKey, 0x1B, 0, 0, 0});
  CountSteadily(false);

  const char* lowest = __bss_end;
  while (lowest < top && *lowest == 0x5A) ++lowest;
  out = Create("BENCH.TXT");
  Put("first screen, us: ", Microseconds(firstScreen));
  Put("slot key, us: ", Microseconds(slotKey));
  Put("stack, bytes: ", static_cast<std::uint32_t>(&here - lowest));
  Close(out);
  return 0;
}
