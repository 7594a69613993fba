// The inspection cursor and its four arrows outside the panels.
#include "platform/screen.h"
#include "viewer_parts.h"

MapCursor mapCursor;

namespace {

struct Segment {
  int x1, y1, x2, y2;
};

// Relative to (panel origin x, panel origin y + pixelRow): the right-hand
// arrow points left at the panels, the left-hand one right.
constexpr Segment kRowArrows[] = {
    {261, 0, 271, 0}, {261, 0, 264, -3}, {261, 0, 264, 3},
    {-11, 0, -1, 0},  {-4, -3, -1, 0},   {-4, 3, -1, 0},
};

// Relative to (panel origin x + pixelColumn, panel origin y): the upper arrow
// points down, the lower one up.
constexpr Segment kColumnArrows[] = {
    {0, -10, 0, -1}, {0, -1, -3, -4}, {0, -1, 3, -4},
    {0, 66, 0, 75},  {0, 66, -3, 69}, {0, 66, 3, 69},
};

template <std::size_t N>
void DrawSegments(const Segment (&segments)[N], int x, int y, std::uint8_t colour) {
  for (const Segment& s : segments) Line(x + s.x1, y + s.y1, x + s.x2, y + s.y2, colour);
}

// pixelColumn values on the frame lines that two panels share.
bool OnSharedFrame(std::uint16_t pixelColumn) {
  return pixelColumn == 65 || pixelColumn == 130 || pixelColumn == 195;
}

}  // namespace

void DrawRowMarkers(std::uint8_t colour) {
  DrawSegments(kRowArrows, kPanelOriginX, kPanelOriginY + mapCursor.pixelRow, colour);
}

void DrawColumnMarkers(std::uint8_t colour) {
  DrawSegments(kColumnArrows, kPanelOriginX + mapCursor.pixelColumn, kPanelOriginY, colour);
}

void CursorUp() {
  DrawRowMarkers(kBlack);
  mapCursor.pixelRow = mapCursor.pixelRow == 1 ? 64 : mapCursor.pixelRow - 1;
  mapCursor.y = mapCursor.pixelRow - 1;
  DrawRowMarkers(kYellow);
}

void CursorDown() {
  DrawRowMarkers(kBlack);
  mapCursor.pixelRow = mapCursor.pixelRow == 64 ? 1 : mapCursor.pixelRow + 1;
  mapCursor.y = mapCursor.pixelRow - 1;
  DrawRowMarkers(kYellow);
}

void CursorLeft() {
  DrawColumnMarkers(kBlack);
  --mapCursor.pixelColumn;
  mapCursor.x = mapCursor.x == 0 ? 63 : mapCursor.x - 1;
  if (OnSharedFrame(mapCursor.pixelColumn)) {
    --mapCursor.pixelColumn;
    --mapCursor.level;
    mapCursor.x = 63;
  }
  if (mapCursor.pixelColumn == 0) {
    mapCursor.pixelColumn = 259;
    mapCursor.level = 3;
    mapCursor.x = 63;
  }
  DrawColumnMarkers(kYellow);
}

void CursorRight() {
  DrawColumnMarkers(kBlack);
  ++mapCursor.pixelColumn;
  ++mapCursor.x;
  if (OnSharedFrame(mapCursor.pixelColumn) || mapCursor.pixelColumn == 260) {
    ++mapCursor.pixelColumn;
    ++mapCursor.level;
    mapCursor.x = 0;
  }
  if (mapCursor.pixelColumn > 260) {
    mapCursor.pixelColumn = 1;
    mapCursor.level = 0;
  }
  DrawColumnMarkers(kYellow);
}

// The arrows at the new place are drawn by the main loop.
void ResetCursor() {
  DrawRowMarkers(kBlack);
  DrawColumnMarkers(kBlack);
  mapCursor = kCursorStart;
}

bool PlaceCursor(int x, int y) {
  const int row = y - kPanelOriginY;
  if (row < 0 || row > 63) return false;
  for (std::uint16_t level = 0; level < kPanelCount; ++level) {
    const int column = x - (kPanelOriginX + kPanelSpacing * level);
    if (column < 0 || column > 63) continue;
    // The arrows move as an arrow key moves them: erased, then drawn anew.
    DrawRowMarkers(kBlack);
    DrawColumnMarkers(kBlack);
    mapCursor.x = static_cast<std::uint16_t>(column);
    mapCursor.y = static_cast<std::uint16_t>(row);
    mapCursor.level = level;
    mapCursor.pixelColumn = static_cast<std::uint16_t>(kPanelSpacing * level + column + 1);
    mapCursor.pixelRow = static_cast<std::uint16_t>(row + 1);
    DrawRowMarkers(kYellow);
    DrawColumnMarkers(kYellow);
    return true;
  }
  return false;
}
