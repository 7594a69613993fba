// Bit depth 4, two pixels a byte, every row unfiltered, deflated by zlib at
// its best: the screen's long runs of one colour shrink to a few kilobytes.
#include "platform/window/indexed_png.h"

#include <zlib.h>

#include <cstring>

#include "platform/backend.h"

namespace {

// The file as it grows in its room; full once anything did not fit.
struct PngWriter {
  std::span<std::uint8_t> room;
  std::size_t length = 0;
  bool full = false;

  void Put(const void* bytes, std::size_t count) {
    if (count == 0) return;
    if (full || count > room.size() - length) {
      full = true;
      return;
    }
    std::memcpy(room.data() + length, bytes, count);
    length += count;
  }
  void PutBig32(std::uint32_t value) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                                   static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    Put(bytes, 4);
  }
  // The chunk's length and type; its data follow.
  std::size_t StartChunk(std::uint32_t dataLength, const char (&type)[5]) {
    PutBig32(dataLength);
    const std::size_t typeAt = length;
    Put(type, 4);
    return typeAt;
  }
  // The checksum covers the type and the data.
  void EndChunk(std::size_t typeAt) {
    if (!full)
      PutBig32(static_cast<std::uint32_t>(crc32(0, room.data() + typeAt, static_cast<uInt>(length - typeAt))));
  }
  void PutChunk(const char (&type)[5], const std::uint8_t* data, std::uint32_t dataLength) {
    const std::size_t typeAt = StartChunk(dataLength, type);
    Put(data, dataLength);
    EndChunk(typeAt);
  }
};

// The rows, each after its filter byte, deflated into the writer's room.
bool PutDeflatedRows(PngWriter& out, const std::uint8_t* pixels, int width, int height) {
  z_stream stream{};
  if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK) return false;
  stream.next_out = out.room.data() + out.length;
  stream.avail_out = static_cast<uInt>(out.room.size() - out.length);
  std::uint8_t row[1 + kMaxPngWidth / 2];
  int result = Z_OK;
  for (int y = 0; y < height && result == Z_OK; ++y) {
    const std::uint8_t* from = pixels + static_cast<std::size_t>(y) * width;
    row[0] = 0;  // filter type none
    for (int x = 0; x < width; x += 2)
      row[1 + x / 2] = static_cast<std::uint8_t>(from[x] << 4 | (x + 1 < width ? from[x + 1] : 0));
    stream.next_in = row;
    stream.avail_in = static_cast<uInt>(1 + (width + 1) / 2);
    result = deflate(&stream, y + 1 == height ? Z_FINISH : Z_NO_FLUSH);
    if (stream.avail_in > 0) result = Z_BUF_ERROR;  // no room left
  }
  deflateEnd(&stream);
  out.length += stream.total_out;
  return result == Z_STREAM_END;
}

}  // namespace

std::size_t EncodeIndexedPng(const std::uint8_t* pixels, int width, int height, std::span<std::uint8_t> png) {
  if (width > kMaxPngWidth) return 0;
  PngWriter out{png};
  const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.Put(signature, sizeof signature);
  const std::uint8_t header[13] = {
      static_cast<std::uint8_t>(width >> 24), static_cast<std::uint8_t>(width >> 16),
      static_cast<std::uint8_t>(width >> 8),  static_cast<std::uint8_t>(width),
      static_cast<std::uint8_t>(height >> 24), static_cast<std::uint8_t>(height >> 16),
      static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
      4, 3, 0, 0, 0};  // bit depth 4, palette, deflate, the one filter method, no interlace
  out.PutChunk("IHDR", header, sizeof header);
  std::uint8_t palette[3 * 16];
  for (int i = 0; i < 16; ++i) {
    palette[3 * i] = kPalette[i].r;
    palette[3 * i + 1] = kPalette[i].g;
    palette[3 * i + 2] = kPalette[i].b;
  }
  out.PutChunk("PLTE", palette, sizeof palette);

  // The data's length is known once they are deflated.
  const std::size_t lengthAt = out.length;
  const std::size_t typeAt = out.StartChunk(0, "IDAT");
  if (out.full || !PutDeflatedRows(out, pixels, width, height)) return 0;
  const std::uint32_t dataLength = static_cast<std::uint32_t>(out.length - typeAt - 4);
  for (int i = 0; i < 4; ++i) png[lengthAt + i] = static_cast<std::uint8_t>(dataLength >> (24 - 8 * i));
  out.EndChunk(typeAt);
  out.PutChunk("IEND", nullptr, 0);
  return out.full ? 0 : out.length;
}
