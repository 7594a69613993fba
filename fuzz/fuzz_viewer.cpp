// libFuzzer target: the input becomes a game folder in memory and a key
// script, and the viewer runs on them off-screen. At the end no slot file is
// open, and at most the report.
//
// Input: 3 bytes giving each slot 2 bits (0 no folder, 1 a unit-position
// file, 2 a folder named TALMERK.DAT, 3 GAME_<n> a plain file); in the third
// byte, bit 4: TALMERK!.TXT is a folder, bit 5: a byte of options follows:
//   bit 0  each slot file's time comes first in its part: 8 bytes, seconds
//          after 1970 UTC, signed little-endian (else every file has one time)
//   bit 1  then 4 bytes: after how many of its bytes the file has a hole, and
//          how many 4 KiB blocks long the hole is (2 bytes little-endian each)
//   bit 2  the names are in lower case
//   bit 3  TALMERK!.TXT is there already, a file of 5 bytes
//   bit 4  the disk takes only as many bytes more as the byte after the
//          options gives, times 16
//   bit 5  a file's bytes come again as often as a byte after its length
//          gives, up to 65535 bytes (so that a short input fills the unit
//          table)
// then for each slot with a file its part: [time] [hole] a 2-byte
// little-endian length, [repeats] and that many bytes; the rest, up to 16
// bytes, is the input script: a byte per key, except FEh x y, a click near
// the panels, and FDh t, files changed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "app/offscreen_run.h"
#include "fuzz/memory_files.h"
#include "platform/files.h"

namespace {

enum Option : std::uint8_t {
  kFileTimes = 1,
  kHoles = 2,
  kLowerCase = 4,
  kReportThere = 8,
  kSmallDisk = 16,
  kRepeats = 32,
};

constexpr std::int64_t kFileTime = 802533933;  // 1995-06-07 14:05:33 UTC
constexpr std::int64_t kBlock = 4096;
constexpr std::size_t kLargestFile = 65535;  // as one part spells it out
constexpr std::uint8_t kPlainFile[] = {'x'};
constexpr std::uint8_t kOldReport[] = {'o', 'l', 'd', '\r', '\n'};
// Every key redraws a part of the screen, and the start draws all of it: a
// short script keeps an input cheap. A click places the cursor, a digit
// selects a slot, D opens the report, each in one step.
constexpr std::size_t kScriptLength = 16;

std::vector<std::uint8_t> fileBytes;
std::vector<InputEvent> script;
std::uint8_t finalScreen[kScreenWidth * kScreenHeight];

// Reads the input from its front; past its end every byte is 0.
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;

  std::uint64_t Number(int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i, ++at)
      if (at < size) value |= std::uint64_t{data[at]} << (8 * i);
    at = std::min(at, size);
    return value;
  }
};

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

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz_viewer: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The same dates on every machine.
  setenv("TZ", "UTC0", 1);
  tzset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  Reader input{data, size};
  const auto kinds = static_cast<std::uint32_t>(input.Number(3));
  const auto options = static_cast<std::uint8_t>(kinds >> 21 & 1 ? input.Number(1) : 0);
  const bool lower = options & kLowerCase;
  ClearMemoryFiles(kFileTime);
  if (options & kSmallDisk) LimitMemoryDisk(16 * input.Number(1));

  for (int slot = 1; slot <= 10; ++slot) {
    char folder[16], file[32];
    std::snprintf(folder, sizeof folder, lower ? "game_%d" : "GAME_%d", slot);
    std::snprintf(file, sizeof file, lower ? "%s/talmerk.dat" : "%s/TALMERK.DAT", folder);
    switch (kinds >> (2 * (slot - 1)) & 3) {
      case 1: {
        const auto time = options & kFileTimes ? static_cast<std::int64_t>(input.Number(8)) : kFileTime;
        const std::size_t holeAt = options & kHoles ? input.Number(2) : 0;
        const std::int64_t holeLength = options & kHoles ? kBlock * static_cast<std::int64_t>(input.Number(2)) : 0;
        const std::size_t length = input.Number(2);
        const std::uint64_t repeats = options & kRepeats ? input.Number(1) : 0;
        const std::span bytes(data + input.at, std::min(length, size - input.at));
        fileBytes.clear();
        for (std::uint64_t copy = 0; copy <= repeats && fileBytes.size() + bytes.size() <= kLargestFile; ++copy)
          fileBytes.insert(fileBytes.end(), bytes.begin(), bytes.end());
        AddMemoryFolder(folder);
        AddMemoryFile(file, fileBytes, time, holeAt, holeLength);
        input.at += bytes.size();
        break;
      }
      case 2:
        AddMemoryFolder(folder);
        AddMemoryFolder(file);
        break;
      case 3:
        AddMemoryFile(folder, kPlainFile, kFileTime);
        break;
      default:
        break;
    }
  }
  const char* report = lower ? "talmerk!.txt" : "TALMERK!.TXT";
  if (kinds >> 20 & 1) AddMemoryFolder(report);
  if (options & kReportThere) AddMemoryFile(report, kOldReport, kFileTime);

  ReadScript(data + input.at, std::min(size - input.at, kScriptLength));
  RunEvents(script, finalScreen);
  // Slot files are open only while they are read; the report may wait
  // for the next load that finds its file.
  Check(MemoryFilesOpen(false) == 0, "a slot file was left open");
  Check(MemoryFilesOpen(true) <= 1, "more than the report was left open for writing");
  CloseAllFiles();
  return 0;
}
