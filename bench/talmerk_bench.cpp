// Timings of the viewer off-screen, beside the physical floor of the same work.
// Run by hand: build/test/talmerk-bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/pc_keys.h"
#include "platform/offscreen/offscreen.h"
#include "platform/screen.h"
#include "viewer/viewer.h"
#include "viewer/viewer_parts.h"

namespace {

constexpr int kUnits = 1000;
double floorSeconds = 0;  // of one load, measured first

// A game directory with ten slots of 1000 accepted units each, made current.
struct BenchGame {
  BenchGame() {
    char pattern[] = "/tmp/talmerk-bench-XXXXXX";
    path = mkdtemp(pattern);
    for (int slot = 1; slot <= 10; ++slot) {
      std::filesystem::create_directories(path + "/GAME_" + std::to_string(slot));
      std::ofstream out(path + "/GAME_" + std::to_string(slot) + "/TALMERK.DAT", std::ios::binary);
      for (int i = 0; i < kUnits; ++i) {
        const char record[14] = {static_cast<char>(1 + i % 64), static_cast<char>(1 + i / 64 % 64),
                                 static_cast<char>(i % 4), 0, 0, 0, 0, 0, 0,
                                 static_cast<char>(i % 3), static_cast<char>(i % 9), 0, 0, 0};
        out.write(record, sizeof record);
      }
    }
    if (chdir(path.c_str()) != 0) std::abort();
  }
  ~BenchGame() { std::filesystem::remove_all(path); }
  std::string path;
};

BenchGame& Directory() {
  static BenchGame directory;
  return directory;
}

// The least a load must do: read the file in one call, clear the four panels
// inside their frames, and write five pixels per unit.
void BM_LoadFloor(benchmark::State& state) {
  Directory();
  static std::uint8_t screen[kScreenHeight][kScreenWidth];
  static std::uint8_t bytes[kUnits * 14 + 1];
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const int fd = open("GAME_1/TALMERK.DAT", O_RDONLY);
    const ssize_t got = read(fd, bytes, sizeof bytes);
    close(fd);
    for (int k = 0; k < 4; ++k)
      for (int y = 70; y <= 135; ++y) {
        const bool edge = y == 70 || y == 135;
        std::memset(&screen[y][100 + 65 * k], edge ? 15 : 0, 66);
        screen[y][100 + 65 * k] = screen[y][165 + 65 * k] = 15;
      }
    for (ssize_t at = 0; at + 14 <= got; at += 14) {
      const int x = 100 + 65 * bytes[at + 2] + bytes[at + 1], y = 70 + bytes[at];
      for (const int d : {0, -1, 1}) screen[y][x + d] = bytes[at + 9];
      screen[y - 1][x] = screen[y + 1][x] = bytes[at + 9];
    }
    benchmark::DoNotOptimize(screen);
  }
  floorSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                 static_cast<double>(state.iterations());
}
BENCHMARK(BM_LoadFloor);

void BM_LoadSlot(benchmark::State& state) {
  Directory();
  EnterGraphics();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) LoadSlot(1);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(state.iterations());
  if (unitTable.count != kUnits) state.SkipWithError("the slot did not load");
  state.counters["times_floor"] = floorSeconds > 0 ? seconds / floorSeconds : 0;
}
BENCHMARK(BM_LoadSlot);

// Whole runs of the main loop on a script of one kind of key; the time per key.
void RunKeys(benchmark::State& state, std::uint8_t extended) {
  Directory();
  constexpr int kKeys = 1000;
  std::vector<InputEvent> keys;
  for (int i = 0; i < kKeys; ++i)
    keys.insert(keys.end(), {{InputEvent::kKey, pc::kExtended, 0, 0, 0}, {InputEvent::kKey, extended, 0, 0, 0}});
  for (auto _ : state) {
    SetInputScript(keys);
    RunViewer();
  }
  state.counters["per_key"] =
      benchmark::Counter(static_cast<double>(kKeys) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SlotChangeKey(benchmark::State& state) { RunKeys(state, pc::kPageDown); }
BENCHMARK(BM_SlotChangeKey)->Unit(benchmark::kMillisecond);

void BM_ArrowKey(benchmark::State& state) { RunKeys(state, pc::kRight); }
BENCHMARK(BM_ArrowKey)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
