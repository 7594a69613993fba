// Display classes: the colour of a unit's marker and its class in the report,
// from its side and status codes.
#include <initializer_list>

#include "viewer_parts.h"

namespace {

constexpr int kOtherSides = -1;  // side 3 to 255

struct ClassRule {
  int side;
  std::initializer_list<std::uint8_t> statuses;  // empty: any status
  DisplayClass unitClass;
};

// The first rule that matches decides. The same status means different things
// on different sides.
constexpr ClassRule kClassRules[] = {
    {0, {0, 3, 7, 11, 15, 17, 19, 23, 27, 31, 35, 39, 43, 47, 51, 53, 55, 59, 63, 135}, 2},
    {0, {2, 4, 12, 20, 28}, 14},
    {0, {}, 15},
    {1, {0, 4, 12, 16, 20, 24, 28, 32, 40, 48, 56, 129}, 1},
    {1, {1, 8}, 9},
    {1, {2, 3, 6, 7, 11, 14, 15, 18, 22, 23, 26, 30, 31, 34, 50, 58, 66, 67}, 4},
    {1, {10}, 12},
    {1, {}, 15},
    {2, {0, 3}, 7},
    {2, {2}, 8},
    {2, {}, 15},
    {kOtherSides, {}, 15},
};

constexpr bool SideMatches(int ruleSide, std::uint8_t side) {
  return ruleSide == side || (ruleSide == kOtherSides && side >= 3);
}

constexpr bool StatusMatches(std::initializer_list<std::uint8_t> statuses, std::uint8_t status) {
  if (statuses.size() == 0) return true;
  for (const std::uint8_t listed : statuses)
    if (listed == status) return true;
  return false;
}

constexpr DisplayClass FirstMatchingRule(std::uint8_t side, std::uint8_t status) {
  for (const ClassRule& rule : kClassRules)
    if (SideMatches(rule.side, side) && StatusMatches(rule.statuses, status)) return rule.unitClass;
  return 15;
}

// The rules spelled out for sides 0, 1, 2 and the others by the compiler: a
// load classifies every unit it reads with one look-up.
struct ClassLookup {
  DisplayClass bySide[4][256];
};

constexpr ClassLookup SpellOut() {
  ClassLookup lookup{};
  for (int side = 0; side < 4; ++side)
    for (int status = 0; status < 256; ++status)
      lookup.bySide[side][status] = FirstMatchingRule(static_cast<std::uint8_t>(side), static_cast<std::uint8_t>(status));
  return lookup;
}

constexpr ClassLookup kClassLookup = SpellOut();

}  // namespace

DisplayClass ClassifyUnit(std::uint8_t side, std::uint8_t status) {
  return kClassLookup.bySide[side < 3 ? side : 3][status];
}
