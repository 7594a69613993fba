#pragma once
// The PC keyboard's codes as the BIOS delivers them, named once for the
// viewer, every backend and the replay's key tokens.
//
// A key with a character gives its character code. A key without one gives 0
// and then its scan code; both kinds share one code space.
#include <cstdint>

namespace pc {

// Character codes.
inline constexpr std::uint8_t kBackspace = 0x08;
inline constexpr std::uint8_t kTab = 0x09;
inline constexpr std::uint8_t kEnter = 0x0D;
inline constexpr std::uint8_t kEscape = 0x1B;
inline constexpr std::uint8_t kSpace = 0x20;
// The BIOS gives this character as 0 and the scan code of its key.
inline constexpr std::uint8_t kAlpha = 0xE0;

// What an extended key gives first.
inline constexpr std::uint8_t kExtended = 0x00;

// Scan codes of the keys without a character.
inline constexpr std::uint8_t kF1 = 0x3B;
inline constexpr std::uint8_t kF2 = 0x3C;
inline constexpr std::uint8_t kF3 = 0x3D;
inline constexpr std::uint8_t kF4 = 0x3E;
inline constexpr std::uint8_t kF5 = 0x3F;
inline constexpr std::uint8_t kF6 = 0x40;
inline constexpr std::uint8_t kF7 = 0x41;
inline constexpr std::uint8_t kF8 = 0x42;
inline constexpr std::uint8_t kF9 = 0x43;
inline constexpr std::uint8_t kF10 = 0x44;
inline constexpr std::uint8_t kHome = 0x47;
inline constexpr std::uint8_t kUp = 0x48;
inline constexpr std::uint8_t kPageUp = 0x49;
inline constexpr std::uint8_t kLeft = 0x4B;
inline constexpr std::uint8_t kRight = 0x4D;
inline constexpr std::uint8_t kEnd = 0x4F;
inline constexpr std::uint8_t kDown = 0x50;
inline constexpr std::uint8_t kPageDown = 0x51;
inline constexpr std::uint8_t kInsert = 0x52;
inline constexpr std::uint8_t kDelete = 0x53;
inline constexpr std::uint8_t kF11 = 0x85;
inline constexpr std::uint8_t kF12 = 0x86;

// Scan codes of the main block, by the key's place on a US keyboard: Alt
// with a letter gives them, and so does a key that types character E0h.
inline constexpr std::uint8_t kScanDigit1 = 0x02;  // 1 to 9 are 02h to 0Ah
inline constexpr std::uint8_t kScanDigit0 = 0x0B;
inline constexpr std::uint8_t kScanMinus = 0x0C;
inline constexpr std::uint8_t kScanEquals = 0x0D;
inline constexpr std::uint8_t kScanQ = 0x10;  // Q W E R T Y U I O P: 10h to 19h
inline constexpr std::uint8_t kScanLeftBracket = 0x1A;
inline constexpr std::uint8_t kScanRightBracket = 0x1B;
inline constexpr std::uint8_t kScanA = 0x1E;  // A S D F G H J K L: 1Eh to 26h
inline constexpr std::uint8_t kScanSemicolon = 0x27;
inline constexpr std::uint8_t kScanApostrophe = 0x28;
inline constexpr std::uint8_t kScanGrave = 0x29;
inline constexpr std::uint8_t kScanBackslash = 0x2B;
inline constexpr std::uint8_t kScanZ = 0x2C;  // Z X C V B N M: 2Ch to 32h
inline constexpr std::uint8_t kScanComma = 0x33;
inline constexpr std::uint8_t kScanPeriod = 0x34;
inline constexpr std::uint8_t kScanSlash = 0x35;
inline constexpr std::uint8_t kScanSpace = 0x39;
inline constexpr std::uint8_t kScanNonUsBackslash = 0x56;

}  // namespace pc
