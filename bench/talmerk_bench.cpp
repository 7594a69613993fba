// Timings of the viewer off-screen, each beside its floor measured in the
// same run, turn about, so that the ratios hold on any machine.
// Run by hand: build/test/talmerk-bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "app/offscreen_run.h"
#include "platform/pc_keys.h"
#include "platform/screen.h"
#include "viewer/viewer_parts.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kUnits = 1000;
constexpr int kCrowd = 100000;

void WriteSlot(const std::string& file) {
  std::ofstream out(file, std::ios::binary);
  for (int i = 0; i < kUnits; ++i) {
    const char record[14] = {static_cast<char>(1 + i % 64), static_cast<char>(1 + i / 64 % 64),
                             static_cast<char>(i % 4), 0, 0, 0, 0, 0, 0,
                             static_cast<char>(i % 3), static_cast<char>(i % 9), 0, 0, 0};
    out.write(record, sizeof record);
  }
}

// Two game folders side by side in a scratch folder: a plain one with ten
// entries besides the slots, and a crowded one with 100,000 (short names, as
// a DOS game's folder has them).
struct Scratch {
  Scratch() {
    char pattern[] = "/tmp/talmerk-bench-XXXXXX";
    root = mkdtemp(pattern);
    for (const char* folder : {"plain", "crowded"}) {
      const std::string game = root + "/" + folder;
      fs::create_directories(game);
      for (int slot = 1; slot <= 10; ++slot) {
        fs::create_directories(game + "/GAME_" + std::to_string(slot));
        WriteSlot(game + "/GAME_" + std::to_string(slot) + "/TALMERK.DAT");
      }
      const int others = std::strcmp(folder, "plain") == 0 ? 10 : kCrowd;
      for (int i = 0; i < others; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "/S%07d.SAV", i);
        close(open((game + name).c_str(), O_WRONLY | O_CREAT, 0644));
      }
    }
  }
  ~Scratch() { fs::remove_all(root); }
  std::string root;
};

Scratch& Folders() {
  static Scratch scratch;
  return scratch;
}

void Enter(const char* folder) {
  if (chdir((Folders().root + "/" + folder).c_str()) != 0) std::abort();
}

// The slot folders of a game folder spelled as the game spells them, in
// lower case, or gone.
enum class Slots { kUpper, kLower, kMissing };
void Respell(const char* folder, Slots slots) {
  const std::string game = Folders().root + "/" + folder;
  // As a game leaves them between its saves: changed longer ago than a file
  // clock's coarsest step, so that scans of them are kept.
  const auto settled = fs::file_time_type::clock::now() - std::chrono::seconds(10);
  for (int slot = 1; slot <= 10; ++slot) {
    const std::string n = std::to_string(slot);
    for (const std::string& from : {"GAME_" + n, "game_" + n, "gone_" + n}) {
      if (!fs::exists(game + "/" + from)) continue;
      const std::string to = slots == Slots::kUpper ? "GAME_" + n : slots == Slots::kLower ? "game_" + n : "gone_" + n;
      if (from != to) fs::rename(game + "/" + from, game + "/" + to);
      const bool lower = slots == Slots::kLower;
      for (const char* file : {"TALMERK.DAT", "talmerk.dat"})
        if (fs::exists(game + "/" + to + "/" + file))
          fs::rename(game + "/" + to + "/" + file, game + "/" + to + "/" + (lower ? "talmerk.dat" : "TALMERK.DAT"));
      fs::last_write_time(game + "/" + to, settled);
    }
  }
  fs::last_write_time(game, settled);
}

double SecondsOf(auto work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The least a load must do: open, one read, close; clear the four panels
// inside their frames; per unit the table copy into a plain array, the
// class from a plain table and five pixels.
std::uint8_t floorScreen[kScreenHeight][kScreenWidth];
std::uint8_t floorBytes[kUnits * 14 + 1];
std::uint8_t floorTable[kUnits][15];
std::uint8_t floorClasses[4][256];

void LoadFloor() {
  const int fd = open("GAME_1/TALMERK.DAT", O_RDONLY);
  const ssize_t got = read(fd, floorBytes, sizeof floorBytes);
  close(fd);
  for (int k = 0; k < 4; ++k)
    for (int y = 70; y <= 135; ++y) {
      const bool edge = y == 70 || y == 135;
      std::memset(&floorScreen[y][100 + 65 * k], edge ? 15 : 0, 66);
      floorScreen[y][100 + 65 * k] = floorScreen[y][165 + 65 * k] = 15;
    }
  int count = 0;
  for (ssize_t at = 0; at + 14 <= got; at += 14) {
    const std::uint8_t* record = floorBytes + at;
    if (record[0] == 0 || record[1] == 0) continue;
    std::memcpy(floorTable[count++], record, 14);
    const std::uint8_t colour = floorClasses[record[9] < 3 ? record[9] : 3][record[10]];
    const int x = 100 + 65 * record[2] + record[1], y = 70 + record[0];
    for (const int d : {0, -1, 1}) floorScreen[y][x + d] = colour;
    floorScreen[y - 1][x] = floorScreen[y + 1][x] = colour;
  }
  benchmark::DoNotOptimize(floorScreen);
  benchmark::DoNotOptimize(floorTable);
}

// LoadSlot of 1000 units and its floor, one after the other in each round.
void BM_LoadSlot(benchmark::State& state) {
  Folders();
  Enter("plain");
  Respell("plain", Slots::kUpper);
  for (int side = 0; side < 4; ++side)
    for (int status = 0; status < 256; ++status)
      floorClasses[side][status] = ClassifyUnit(static_cast<std::uint8_t>(side), static_cast<std::uint8_t>(status));
  EnterGraphics();
  double load = 0, floor = 0;
  for (auto _ : state) {
    floor += SecondsOf(LoadFloor);
    load += SecondsOf([] { LoadSlot(1); });
  }
  if (unitTable.count != kUnits) state.SkipWithError("the slot did not load");
  const double rounds = static_cast<double>(state.iterations());
  state.counters["LoadSlot_us"] = load / rounds * 1e6;
  state.counters["floor_us"] = floor / rounds * 1e6;
  state.counters["ratio"] = load / floor;
}
BENCHMARK(BM_LoadSlot);

// Whole runs of the main loop on a script of keys; the time per key.
constexpr int kKeys = 200;
std::vector<InputEvent> Script(std::uint8_t extended) {
  std::vector<InputEvent> keys;
  for (int i = 0; i < kKeys; ++i)
    keys.insert(keys.end(), {{InputEvent::kKey, pc::kExtended, 0, 0, 0}, {InputEvent::kKey, extended, 0, 0, 0}});
  return keys;
}

double PerKey(const char* folder, const std::vector<InputEvent>& keys) {
  Enter(folder);
  static std::uint8_t finalScreen[kScreenWidth * kScreenHeight];
  return SecondsOf([&] { RunEvents(keys, finalScreen); }) /
         kKeys;
}

// A slot key beside its floor: the ten stats of the slot list and a load's floor.
void BM_SlotKey(benchmark::State& state) {
  Folders();
  Respell("plain", Slots::kUpper);
  const std::vector<InputEvent> keys = Script(pc::kPageDown);
  double key = 0, floor = 0;
  for (auto _ : state) {
    key += PerKey("plain", keys);
    floor += SecondsOf([] {
      struct stat status;
      char path[kTextCapacity];
      for (std::uint16_t slot = 1; slot <= 10; ++slot) {
        std::snprintf(path, sizeof path, "GAME_%u/TALMERK.DAT", slot);
        benchmark::DoNotOptimize(stat(path, &status));
      }
      LoadFloor();
    });
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["key_us"] = key / rounds * 1e6;
  state.counters["floor_us"] = floor / rounds * 1e6;
  state.counters["ratio"] = key / floor;
}
BENCHMARK(BM_SlotKey)->Unit(benchmark::kMillisecond);

void BM_ArrowKey(benchmark::State& state) {
  Folders();
  Respell("plain", Slots::kUpper);
  const std::vector<InputEvent> keys = Script(pc::kRight);
  double key = 0;
  for (auto _ : state) key += PerKey("plain", keys);
  state.counters["key_us"] = key / static_cast<double>(state.iterations()) * 1e6;
}
BENCHMARK(BM_ArrowKey)->Unit(benchmark::kMillisecond);

// A slot key in the crowded folder beside the same key in the plain one,
// turn about, with the slot folders in the game's case, in lower case, and
// missing.
void CrowdedSlotKey(benchmark::State& state, Slots slots) {
  Folders();
  Respell("plain", slots);
  Respell("crowded", slots);
  const std::vector<InputEvent> keys = Script(pc::kPageDown);
  double crowded = 0, plain = 0;
  for (auto _ : state) {
    crowded += PerKey("crowded", keys);
    plain += PerKey("plain", keys);
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["crowded_us"] = crowded / rounds * 1e6;
  state.counters["plain_us"] = plain / rounds * 1e6;
  state.counters["ratio"] = crowded / plain;
}
void BM_CrowdedUpperCase(benchmark::State& state) { CrowdedSlotKey(state, Slots::kUpper); }
void BM_CrowdedLowerCase(benchmark::State& state) { CrowdedSlotKey(state, Slots::kLower); }
void BM_CrowdedMissing(benchmark::State& state) { CrowdedSlotKey(state, Slots::kMissing); }
BENCHMARK(BM_CrowdedUpperCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdedLowerCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdedMissing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
