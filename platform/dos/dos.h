#pragma once
// What the DOS backend asks of the machine: BIOS and DOS calls with their
// registers, the video ports, the EGA planes and the BIOS data area.
//
// The program is one segment that CS, DS, ES and SS all name; a pointer is
// an offset in it, below 64 KB. The start-up code puts the EGA planes'
// segment A000h in GS and segment 0 in FS, for the two places outside.
#include <cstdint>
#include <span>

namespace dos {

// The registers an interrupt call takes and gives back.
struct Registers {
  std::uint16_t ax, bx, cx, dx;
};

// INT vector with r; false when it returns with the carry flag set, which is
// how DOS reports an error (the BIOS calls used here never set it).
template <std::uint8_t kVector>
inline bool Call(Registers& r) {
  bool carry;
  asm volatile("int %[vector]"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "=@ccc"(carry)
               : [vector] "i"(kVector)
               : "memory", "si", "di");
  return !carry;
}
inline bool Video(Registers& r) { return Call<0x10>(r); }
inline bool System(Registers& r) { return Call<0x21>(r); }

// A pointer as DOS takes it in DX: the offset in the program's segment.
inline std::uint16_t Offset(const void* pointer) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

inline void OutWord(std::uint16_t port, std::uint16_t value) { asm volatile("outw %0, %1" : : "a"(value), "Nd"(port)); }

// A byte of the EGA planes, by its offset from A000h:0.
using PlaneByte = volatile std::uint8_t __attribute__((address_space(256)));
inline PlaneByte* Planes(unsigned offset) { return reinterpret_cast<PlaneByte*>(static_cast<std::uintptr_t>(offset)); }

// Ends the program, with this exit code; DOS closes its files.
[[noreturn]] inline void Exit(std::uint8_t code) {
  asm volatile("int $0x21" : : "a"(0x4C00 | code));
  __builtin_unreachable();
}

// Bytes and words of the BIOS data area, by their offset from 0:0.
inline std::uint8_t BiosByte(std::uint16_t offset) {
  return *reinterpret_cast<volatile std::uint8_t __attribute__((address_space(257)))*>(std::uintptr_t{offset});
}
inline std::uint16_t BiosWord(std::uint16_t offset) {
  return *reinterpret_cast<volatile std::uint16_t __attribute__((address_space(257)))*>(std::uintptr_t{offset});
}

// The BIOS's count of timer ticks since midnight (18.2 a second), its low
// word: differences of two readings are right across its wrap.
inline std::uint16_t Ticks() { return BiosWord(0x046C); }

// What a directory search tells of an entry: as the FAT holds it.
struct DirectoryEntry {
  std::uint8_t attributes;
  std::uint16_t time, date;
  std::uint32_t size;
  bool operator==(const DirectoryEntry&) const = default;
};
// A name as DOS takes it: its first 64 characters and a NUL.
using DosName = char[65];
void CopyName(std::span<const char> name, DosName& to);
// The directory entry of a file (normal, read-only, hidden or system; not a
// folder); false if there is none.
bool FindFile(const DosName& name, DirectoryEntry& entry);

// Keys typed while the viewer is busy (a long load), taken into the input
// queue; ESC ends the program at once, as ESC between two loads would.
void TakeTypedKeys();
// Cuts every file open for writing to length 0: a report of a load that
// ESC broke off holds nothing, as one of a load not yet begun.
void EmptyFilesBeingWritten();

}  // namespace dos
