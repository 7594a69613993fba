// The cell inspector: the side and status of every unit on the cursor's cell,
// and the cell's coordinates under the panels.
#include "platform/screen.h"
#include "viewer_parts.h"

namespace {

constexpr std::uint16_t kListColumn = 50;
constexpr std::uint16_t kHeadingRow = 5;
constexpr std::uint16_t kLastBlankedRow = 12;
constexpr std::uint16_t kReadoutRow = 11;

}  // namespace

void UpdateInspector() {
  // Seven blanks, so that the widest entry, 255/255, leaves nothing behind
  // on the rows blanked; entries further down stay until something else is
  // written there.
  for (std::uint16_t row = kHeadingRow; row <= kLastBlankedRow; ++row) {
    GotoCell(row, kListColumn);
    WriteText("       ");
  }

  if (unitTable.count > 0) {
    GotoCell(kHeadingRow, kListColumn);
    SetTextColour(kWhite);
    WriteText("T/M");
    std::uint16_t listRow = kHeadingRow + 1;
    for (std::uint16_t i = 0; i < unitTable.count; ++i) {
      const UnitRecord& unit = unitTable.entries[i];
      if (unit.column != mapCursor.x || unit.row != mapCursor.y || unit.level != mapCursor.level) continue;
      // A crowded cell lists down to the last text row: below it lies no
      // text cell to write.
      if (listRow <= kTextRows) {
        char entry[kTextCapacity] = "";
        AppendNumber(entry, unit.side);
        AppendText(entry, "/");
        AppendNumber(entry, unit.status);
        GotoCell(listRow, kListColumn);
        WriteText(entry);
      }
      ++listRow;
    }
  }

  // In the colour in force: white after the heading, else what the slot list left.
  GotoCell(kReadoutRow, 25);
  WriteText("             ");
  WriteNumber(kReadoutRow, 25, mapCursor.x);
  WriteNumber(kReadoutRow, 29, mapCursor.y);
  WriteNumber(kReadoutRow, 33, mapCursor.level);
}
