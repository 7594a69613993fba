#include "platform/window/screen_changes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/backend.h"

namespace {

constexpr int kCellWidth = kScreenWidth / kTextColumns;
constexpr int kCellHeight = kScreenHeight / kTextRows;

// The framebuffer as the window shows it.
std::uint8_t shown[kScreenHeight][kScreenWidth];
bool anyShown;
ScreenArea changes[kMaxScreenChanges];

const std::uint8_t* Row(int y) { return ScreenPixels() + y * kScreenWidth; }

// Which cells of the text row from pixel row top changed; false if none.
bool FindChangedCells(int top, bool (&changed)[kTextColumns]) {
  std::fill(std::begin(changed), std::end(changed), false);
  bool any = false;
  for (int y = top; y < top + kCellHeight; ++y) {
    const std::uint8_t* row = Row(y);
    if (std::memcmp(shown[y], row, kScreenWidth) == 0) continue;
    for (int cell = 0; cell < kTextColumns; ++cell) {
      const int x = cell * kCellWidth;
      if (!changed[cell] && std::memcmp(shown[y] + x, row + x, kCellWidth) != 0) changed[cell] = any = true;
    }
  }
  return any;
}

// Adds the cells first to end - 1 of the text row from pixel row top: below
// a rectangle of the same columns that ends there, or as a rectangle of
// their own. False when there is no room for that.
bool AddRun(int& count, int top, int first, int end) {
  const ScreenArea run{first * kCellWidth, top, (end - first) * kCellWidth, kCellHeight};
  for (int i = 0; i < count; ++i) {
    ScreenArea& area = changes[i];
    if (area.x == run.x && area.width == run.width && area.y + area.height == top) {
      area.height += kCellHeight;
      return true;
    }
  }
  if (count == kMaxScreenChanges) return false;
  changes[count++] = run;
  return true;
}

// The rectangles of the changed cells; 0 when nothing changed.
int FindChangedAreas() {
  int count = 0;
  bool overflow = false;
  int firstRow = kTextRows, endRow = 0, firstCell = kTextColumns, endCell = 0;
  for (int textRow = 0; textRow < kTextRows; ++textRow) {
    bool changed[kTextColumns];
    if (!FindChangedCells(textRow * kCellHeight, changed)) continue;
    firstRow = std::min(firstRow, textRow);
    endRow = textRow + 1;
    for (int cell = 0; cell < kTextColumns;) {
      if (!changed[cell]) {
        ++cell;
        continue;
      }
      int end = cell;
      while (end < kTextColumns && changed[end]) ++end;
      firstCell = std::min(firstCell, cell);
      endCell = std::max(endCell, end);
      overflow = overflow || !AddRun(count, textRow * kCellHeight, cell, end);
      cell = end;
    }
  }
  if (!overflow) return count;
  changes[0] = {firstCell * kCellWidth, firstRow * kCellHeight, (endCell - firstCell) * kCellWidth,
                (endRow - firstRow) * kCellHeight};
  return 1;
}

// The area cut down to the pixels in it that changed; it holds at least one.
ScreenArea Trimmed(const ScreenArea& area) {
  const int end = area.x + area.width;
  int top = area.y + area.height, bottom = area.y, left = end, right = area.x;
  for (int y = area.y; y < area.y + area.height; ++y) {
    const std::uint8_t* row = Row(y);
    int x = area.x;
    while (x < end && row[x] == shown[y][x]) ++x;
    if (x == end) continue;
    int last = end;
    while (row[last - 1] == shown[y][last - 1]) --last;
    top = std::min(top, y);
    bottom = y + 1;
    left = std::min(left, x);
    right = std::max(right, last);
  }
  return {left, top, right - left, bottom - top};
}

}  // namespace

std::span<const ScreenArea> TakeScreenChanges(bool whole) {
  int count = 1;
  if (whole || !anyShown) {
    changes[0] = {0, 0, kScreenWidth, kScreenHeight};
  } else {
    count = FindChangedAreas();
    for (int i = 0; i < count; ++i) changes[i] = Trimmed(changes[i]);
  }
  for (int i = 0; i < count; ++i) {
    const ScreenArea& area = changes[i];
    for (int y = area.y; y < area.y + area.height; ++y)
      std::memcpy(shown[y] + area.x, Row(y) + area.x, static_cast<std::size_t>(area.width));
  }
  anyShown = true;
  return {changes, static_cast<std::size_t>(count)};
}
