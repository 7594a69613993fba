// A unit's five-pixel marker on the panel of its level.
#include "platform/screen.h"
#include "viewer_parts.h"

namespace {

struct Offset {
  int dx, dy;
};

// Plotting order matters: a later pixel wins where shapes overlap.
constexpr Offset kPlus[5] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr Offset kCross[5] = {{0, 0}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}};

}  // namespace

void DrawUnitMarker(std::uint8_t row, std::uint8_t column, std::uint8_t level, std::uint8_t side,
                    DisplayClass unitClass) {
  // Not clipped to the panel: a marker goes where its bytes put it.
  const int x = kPanelOriginX + kPanelSpacing * level + column;
  const int y = kPanelOriginY + row;
  for (const Offset& offset : side == 0 ? kPlus : kCross) Plot(x + offset.dx, y + offset.dy, unitClass);
}
