/*
 * Builds a PNG in memory from the screen's colour indices: the signature, then the chunks IHDR,
 * PLTE, IDAT and IEND in the order the format requires. PutChunk frames each chunk with its length
 * and checksum; the rows pass through StoredZlib before they become IDAT data. Calls share nothing
 * but the constant checksum table.
 */
#include "platform/png_encoder.h"

#include <algorithm>
#include <array>

#include "platform/backend.h"

namespace {

// CRC-32 remainder of each byte value, low bit first, so PutChunk advances a whole byte per
// look-up.
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length counts the data alone, so IEND gets 0. The literal's closing NUL, the fifth char of
// type, is not written.
void PutChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::vector<std::uint8_t>& data) {
  PutBig32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // The checksum covers the type and the data.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = typeAt; i < out.size(); ++i) crc = kCrcTable[(crc ^ out[i]) & 0xFF] ^ (crc >> 8);
  PutBig32(out, crc ^ 0xFFFFFFFFu);
}

// A zlib stream of stored blocks: no compression, so no compressor needed.
std::vector<std::uint8_t> StoredZlib(const std::vector<std::uint8_t>& raw) {
  constexpr std::size_t kBlock = 65535;
  std::vector<std::uint8_t> out{0x78, 0x01};
  std::size_t at = 0;
  // Runs at least once, so empty input still gets a final block. 70000 bytes make blocks of 65535
  // and 4465.
  do {
    const std::size_t length = std::min(kBlock, raw.size() - at);
    const bool last = at + length == raw.size();
    out.push_back(last ? 1 : 0);
    // Length and its complement go low byte first, unlike PNG's own fields; their 16 bits limit a
    // block to 65535.
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(~length));
    out.push_back(static_cast<std::uint8_t>(~length >> 8));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
               raw.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < raw.size());
  // Adler-32 of the raw bytes, without block headers. Reducing at each step keeps both sums below
  // 65521, so each fits its 16 bits: a lone byte 1 gives 00020002h.
  std::uint32_t a = 1, b = 0;
  for (const std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBig32(out, b << 16 | a);
  return out;
}

}  // namespace

std::vector<std::uint8_t> EncodeIndexedPng(const std::uint8_t* pixels) {
  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBig32(header, kScreenWidth);
  PutBig32(header, kScreenHeight);
  header.insert(header.end(), {8, 3, 0, 0, 0});  // bit depth 8, palette, deflate, no filter, no interlace
  PutChunk(png, "IHDR", header);
  std::vector<std::uint8_t> palette;
  for (const Rgb& colour : kPalette) palette.insert(palette.end(), {colour.r, colour.g, colour.b});
  PutChunk(png, "PLTE", palette);
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(kScreenHeight) * (kScreenWidth + 1));
  for (int y = 0; y < kScreenHeight; ++y) {
    raw.push_back(0);  // each row unfiltered
    raw.insert(raw.end(), pixels + y * kScreenWidth, pixels + (y + 1) * kScreenWidth);
  }
  PutChunk(png, "IDAT", StoredZlib(raw));
  PutChunk(png, "IEND", {});
  return png;
}
