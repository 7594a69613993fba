// libFuzzer target: the key translation, as the backends call it. Each
// operation's bytes in the input queue are whole keys (never a 0 without its
// scan code), even when the queue fills up; a key that gave its own code lets
// none of its characters through; and typed text gives exactly the
// characters of its UTF-8, up to the first malformed sequence.
//
// Input: operations, each a byte: bits 0-1 what (0 a key down by its PC scan
// code, 1 by its USB usage on a system that tells only what Shift types, 2
// a character typed, 3 UTF-8 text typed), bits 2-6 the modifiers held
// (Shift, Ctrl, Alt, AltGr, the keypad types its digit), bit 7 a byte
// follows: so many events are in the queue before (of 64 at most). Then
// 0: the scan code (bit 7 the E0h flag) and the unshifted character, 2
// bytes; 1: the usage and the character with Shift, 2 bytes; 2: the
// character, 3 bytes; 3: a length, and up to 31 bytes of text.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/shared/cp437_from_unicode.h"
#include "platform/shared/key_translation.h"
#include "platform/pc_keys.h"

namespace {

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;

  bool More() const { return at < size; }
  std::uint32_t Number(int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes && at < size; ++i) value |= std::uint32_t{data[at++]} << (8 * i);
    return value;
  }
};

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz_keys: %s\n", what);
  std::abort();
}

// The codes of the keys in the queue past the first skip events: a
// character, or 0 and a scan code, which counts as E0h (of the characters
// typed, the one given so).
std::vector<std::uint8_t> TakeKeys(unsigned skip) {
  std::vector<std::uint8_t> codes;
  bool extended = false;
  for (unsigned taken = 0; InputWaiting(); ++taken) {
    const InputEvent event = TakeInput();
    if (taken < skip) continue;
    if (extended) {
      codes.back() = pc::kAlpha;
      extended = false;
    } else {
      codes.push_back(event.key);
      extended = event.key == pc::kExtended;
    }
  }
  Check(!extended, "a 0 without its scan code");
  return codes;
}

// The characters of UTF-8 text as the standard has it, up to its end or a
// malformed sequence: an overlong form, a surrogate, anything past U+10FFFF.
struct Utf8 {
  std::vector<char32_t> characters;
  bool wellFormed = false;  // to the end
};

Utf8 StrictCharacters(const char* text) {
  Utf8 decoded;
  std::vector<char32_t>& characters = decoded.characters;
  const auto* at = reinterpret_cast<const unsigned char*>(text);
  while (*at) {
    const unsigned lead = *at;
    int extra;
    unsigned low = 0x80, high = 0xBF;  // the second byte's range
    if (lead < 0x80) {
      extra = 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return decoded;
    }
    char32_t character = extra == 0 ? lead : lead & (0x3F >> extra);
    bool whole = true;
    for (int i = 1; i <= extra && whole; ++i) {
      const unsigned next = at[i];
      whole = i == 1 ? next >= low && next <= high : (next & 0xC0) == 0x80;
      character = character << 6 | (next & 0x3F);
    }
    if (!whole) return decoded;
    characters.push_back(character);
    at += extra + 1;
  }
  decoded.wellFormed = true;
  return decoded;
}

// What typing these characters gives, as codes.
std::vector<std::uint8_t> Typed(const std::vector<char32_t>& characters) {
  std::vector<std::uint8_t> codes;
  for (const char32_t character : characters)
    if (const int code = Cp437FromUnicode(character); code >= 0) codes.push_back(static_cast<std::uint8_t>(code));
  return codes;
}

// Typed text gives all of its characters, or none (after a key that drops
// them), or with a full queue those that found room, in their order.
void CheckTyped(const std::vector<std::uint8_t>& got, const std::vector<char32_t>& characters, bool full) {
  const std::vector<std::uint8_t> wanted = Typed(characters);
  std::size_t found = 0;  // of got, in wanted, in order
  for (const std::uint8_t code : wanted)
    if (found < got.size() && got[found] == code) ++found;
  Check(got == wanted || got.empty() || (full && found == got.size()), "typed text gave other characters");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader input{data, size};
  ClearInput();
  // Whether the last key down gave its own code: its characters are dropped.
  bool dropping = false;
  while (input.More()) {
    const auto operation = static_cast<std::uint8_t>(input.Number(1));
    KeysHeld held;
    held.shift = operation & 0x04;
    held.ctrl = operation & 0x08;
    held.alt = operation & 0x10;
    held.altGr = operation & 0x20;
    held.keypadTypes = operation & 0x40;
    const unsigned waiting = operation & 0x80 ? input.Number(1) % 65 : 0;
    for (unsigned i = 0; i < waiting; ++i) PushClick(0, 0);

    switch (operation & 3) {
      case 0:
      case 1: {
        const std::uint32_t place = input.Number(1);
        const auto character = static_cast<char32_t>(input.Number(2));
        const PcKey* key = (operation & 3) == 0 ? PcKeyAtScanCode(place & 0x7F, place & 0x80) : PcKeyAtUsage(place);
        const char32_t unshifted = (operation & 3) == 0 ? character : UnshiftedFromShifted(key, character);
        const bool gave = TranslateKeyDown(key, held, unshifted);
        const std::vector<std::uint8_t> codes = TakeKeys(waiting);
        Check(waiting > 0 || gave == !codes.empty(), "a key down told otherwise than it gave");
        dropping = gave;
        break;
      }
      case 2: {
        const auto character = static_cast<char32_t>(input.Number(3));
        TypeCharacter(character);
        const std::vector<std::uint8_t> codes = TakeKeys(waiting);
        Check(!dropping || codes.empty(), "a key that gave its code let its character through");
        CheckTyped(codes, {character}, waiting > 0);
        break;
      }
      default: {
        char text[32] = {};
        const std::size_t length = std::min<std::size_t>(input.Number(1) % sizeof text, size - input.at);
        std::memcpy(text, data + input.at, length);
        input.at += length;
        TypeText(text);
        const std::vector<std::uint8_t> codes = TakeKeys(waiting);
        const Utf8 decoded = StrictCharacters(text);
        Check(!dropping || codes.empty(), "a key that gave its code let its text through");
        CheckTyped(codes, decoded.characters, waiting > 0);
        char32_t single;
        const bool one = decoded.wellFormed && decoded.characters.size() == 1;
        Check(SingleCharacter(text, single) == one && (!one || single == decoded.characters[0]),
              "one character told otherwise than its UTF-8");
        break;
      }
    }
  }
  return 0;
}
