// Bit depth 4, two pixels a byte, every row unfiltered, deflated by zlib at
// its best: the screen's long runs of one colour shrink to a few kilobytes.
#include "platform/indexed_png.h"

#include <zlib.h>

#include <new>

#include "platform/backend.h"

namespace {

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::vector<std::uint8_t>& data) {
  PutBig32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // The checksum covers the type and the data.
  PutBig32(out, static_cast<std::uint32_t>(crc32(0, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt))));
}

}  // namespace

std::vector<std::uint8_t> EncodeIndexedPng(const std::uint8_t* pixels, int width, int height) {
  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBig32(header, static_cast<std::uint32_t>(width));
  PutBig32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {4, 3, 0, 0, 0});  // bit depth 4, palette, deflate, the one filter method, no interlace
  PutChunk(png, "IHDR", header);
  std::vector<std::uint8_t> palette;
  for (const Rgb& colour : kPalette) palette.insert(palette.end(), {colour.r, colour.g, colour.b});
  PutChunk(png, "PLTE", palette);

  const std::size_t rowBytes = (static_cast<std::size_t>(width) + 1) / 2;
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(height) * (1 + rowBytes));
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * width;
    raw.push_back(0);  // filter type none
    for (int x = 0; x < width; x += 2)
      raw.push_back(static_cast<std::uint8_t>(row[x] << 4 | (x + 1 < width ? row[x + 1] : 0)));
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> deflated(size);
  // With room for the worst case, zlib can only run out of memory.
  if (compress2(deflated.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
    throw std::bad_alloc();
  deflated.resize(size);
  PutChunk(png, "IDAT", deflated);
  PutChunk(png, "IEND", {});
  return png;
}
