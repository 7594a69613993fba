// make-demo DIR: writes the demo game directory, GAME_1 to GAME_9 with
// unit-position files that look like saved combats (GAME_10 is left out).
// The output depends on nothing but this file.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Unit {
  int row, column, level, side, status;
};

enum Side { kSoldier = 0, kAlien = 1, kCivilian = 2 };

// A fixed linear congruential generator, so every run gives the same files.
struct Random {
  std::uint32_t state;
  int Below(int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
  }
  int Pick(std::initializer_list<int> values) { return values.begin()[Below(static_cast<int>(values.size()))]; }
};

constexpr std::initializer_list<int> kLiveSoldier = {0, 3, 7, 11};
constexpr std::initializer_list<int> kDeadSoldier = {2, 4, 12};
constexpr std::initializer_list<int> kLiveAlien = {2, 3, 6, 7, 11, 14, 22};
constexpr std::initializer_list<int> kSleepingAlien = {1, 8};
constexpr std::initializer_list<int> kDeadAlien = {0, 4, 12, 16};

// The squad in and around its landing craft on level 0.
void Squad(Random& random, std::vector<Unit>& units, int row, int column, int count, int dead) {
  for (int i = 0; i < count; ++i) {
    const int status = i < dead ? random.Pick(kDeadSoldier) : random.Pick(kLiveSoldier);
    units.push_back({row + i / 4 * 2 + random.Below(2), column + i % 4 * 2, 0, kSoldier, status});
  }
}

void Aliens(Random& random, std::vector<Unit>& units, int count, int sleeping, int dead) {
  for (int i = 0; i < count; ++i) {
    const int status = i < sleeping          ? random.Pick(kSleepingAlien)
                       : i < sleeping + dead ? random.Pick(kDeadAlien)
                                             : random.Pick(kLiveAlien);
    units.push_back({1 + random.Below(63), 1 + random.Below(63), random.Below(4), kAlien, status});
  }
}

void Civilians(Random& random, std::vector<Unit>& units, int count, int dead) {
  for (int i = 0; i < count; ++i)
    units.push_back({1 + random.Below(63), 1 + random.Below(63), random.Below(2), kCivilian, i < dead ? 0 : 2});
}

// Units the game has taken off the map keep a record with row and column 0.
void Removed(Random& random, std::vector<Unit>& units, int count) {
  for (int i = 0; i < count; ++i) units.push_back({0, 0, 0, kAlien, random.Pick(kDeadAlien)});
}

std::vector<std::uint8_t> Encode(Random& random, const std::vector<Unit>& units) {
  std::vector<std::uint8_t> bytes;
  for (const Unit& unit : units) {
    std::uint8_t record[14] = {};
    record[0] = static_cast<std::uint8_t>(unit.row);
    record[1] = static_cast<std::uint8_t>(unit.column);
    record[2] = static_cast<std::uint8_t>(unit.level);
    for (int i = 3; i <= 8; ++i) record[i] = static_cast<std::uint8_t>(random.Below(256));
    record[9] = static_cast<std::uint8_t>(unit.side);
    record[10] = static_cast<std::uint8_t>(unit.status);
    for (int i = 11; i <= 13; ++i) record[i] = static_cast<std::uint8_t>(random.Below(256));
    bytes.insert(bytes.end(), record, record + 14);
  }
  return bytes;
}

bool WriteSlot(const std::string& directory, int slot, const std::vector<std::uint8_t>& bytes) {
  const std::string folder = directory + "/GAME_" + std::to_string(slot);
  mkdir(folder.c_str(), 0755);
  const std::string path = folder + "/TALMERK.DAT";
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-demo DIR\n");
    return 2;
  }
  const std::string directory = argv[1];
  mkdir(directory.c_str(), 0755);
  bool ok = true;
  for (int slot = 1; slot <= 9; ++slot) {
    Random random{static_cast<std::uint32_t>(slot * 7919)};
    std::vector<Unit> units;
    std::vector<std::uint8_t> trailing;
    switch (slot) {
      case 1:  // the first turn of a terror mission
        Squad(random, units, 30, 6, 10, 0);
        Aliens(random, units, 14, 3, 0);
        Civilians(random, units, 8, 1);
        break;
      case 2:  // a battle well under way
        Squad(random, units, 40, 10, 12, 3);
        Aliens(random, units, 18, 2, 6);
        Civilians(random, units, 6, 3);
        Removed(random, units, 4);
        break;
      case 3:  // an alien base: a crowd on one cell of level 2
        Squad(random, units, 8, 8, 8, 1);
        Aliens(random, units, 20, 6, 2);
        for (const int status : {1, 8, 3, 12, 2}) units.push_back({20, 40, 2, kAlien, status});
        units.push_back({20, 40, 2, kSoldier, 2});
        break;
      case 4:  // a save written before the units were placed
        break;
      case 5:  // a save cut short: the last record is partial
        Squad(random, units, 50, 40, 6, 0);
        Aliens(random, units, 10, 2, 1);
        trailing = {33, 12, 1, 0, 0};
        break;
      case 6:  // units whose state the viewer does not know
        Squad(random, units, 20, 20, 4, 0);
        Aliens(random, units, 8, 0, 0);
        units.push_back({12, 34, 1, kSoldier, 5});
        units.push_back({7, 9, 2, kAlien, 10});
        units.push_back({44, 50, 3, 4, 8});
        units.push_back({60, 61, 1, kCivilian, 9});
        break;
      case 7:  // the last alien is hiding
        Squad(random, units, 10, 50, 10, 4);
        Aliens(random, units, 9, 0, 8);
        Civilians(random, units, 3, 3);
        break;
      case 8:  // a large battle
        Squad(random, units, 26, 26, 14, 2);
        Aliens(random, units, 60, 10, 15);
        Civilians(random, units, 25, 8);
        Removed(random, units, 10);
        break;
      case 9:  // units on the edges of the map
        units.push_back({1, 1, 0, kSoldier, 0});
        units.push_back({64, 64, 3, kAlien, 2});
        units.push_back({1, 64, 1, kSoldier, 7});
        units.push_back({64, 1, 2, kCivilian, 2});
        Aliens(random, units, 12, 4, 2);
        break;
    }
    std::vector<std::uint8_t> bytes = Encode(random, units);
    bytes.insert(bytes.end(), trailing.begin(), trailing.end());
    ok = WriteSlot(directory, slot, bytes) && ok;
  }
  return ok ? 0 : 1;
}
