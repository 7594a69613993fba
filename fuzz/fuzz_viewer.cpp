// libFuzzer target: the input becomes a game directory and a key script, and
// the viewer runs on them off-screen.
//
// Input: 3 bytes giving each slot 2 bits (0 no folder, 1 a unit-position
// file, 2 a folder named TALMERK.DAT, 3 GAME_<n> a plain file) and, in bit 4
// of the third byte, whether TALMERK!.TXT is a folder; then for each slot with
// a file a 2-byte little-endian length and that many bytes; the rest is the
// input script: a byte per key, except FEh x y, a click near the panels, and
// FDh t, files changed.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/offscreen_run.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

std::vector<InputEvent> script;
std::uint8_t finalScreen[kScreenWidth * kScreenHeight];

void ReadScript(const std::uint8_t* data, std::size_t size) {
  script.clear();
  for (std::size_t at = 0; at < size; ++at) {
    if (data[at] == 0xFE && at + 2 < size) {
      script.push_back({InputEvent::kClick, 0, static_cast<std::int16_t>(96 + data[at + 1]),
                        static_cast<std::int16_t>(66 + data[at + 2] % 72), 0});
      at += 2;
    } else if (data[at] == 0xFD && at + 1 < size) {
      script.push_back({InputEvent::kFilesChanged, 0, 0, 0, static_cast<std::uint16_t>(data[at + 1] << 3)});
      ++at;
    } else {
      script.push_back({InputEvent::kKey, data[at], 0, 0, 0});
    }
  }
}

const fs::path& WorkDirectory() {
  static const fs::path work = fs::temp_directory_path() / ("talmerk-fuzz-" + std::to_string(getpid()));
  return work;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const fs::path& work = WorkDirectory();
  fs::remove_all(work);
  fs::create_directories(work);

  const std::uint32_t kinds = data[0] | data[1] << 8 | data[2] << 16;
  std::size_t at = 3;
  for (int slot = 1; slot <= 10; ++slot) {
    const fs::path folder = work / ("GAME_" + std::to_string(slot));
    switch (kinds >> (2 * (slot - 1)) & 3) {
      case 1: {
        std::size_t length = 0;
        if (at + 2 <= size) length = data[at] | data[at + 1] << 8;
        at = std::min(at + 2, size);
        length = std::min(length, size - at);
        fs::create_directories(folder);
        std::ofstream(folder / "TALMERK.DAT", std::ios::binary)
            .write(reinterpret_cast<const char*>(data + at), static_cast<std::streamsize>(length));
        at += length;
        break;
      }
      case 2:
        fs::create_directories(folder / "TALMERK.DAT");
        break;
      case 3:
        std::ofstream(folder).put('x');
        break;
      default:
        break;
    }
  }
  if (kinds >> 20 & 1) fs::create_directories(work / "TALMERK!.TXT");

  const fs::path back = fs::current_path();
  fs::current_path(work);
  ReadScript(data + at, std::min<std::size_t>(size - at, 4096));
  RunEvents(script, finalScreen);
  CloseAllFiles();
  fs::current_path(back);
  return 0;
}
