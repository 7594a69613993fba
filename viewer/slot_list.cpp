// The save-slot list: each slot's number, its file's date and time, and the
// arrow "->" before the selected slot.
#include <string_view>

#include "platform/screen.h"
#include "viewer_parts.h"

namespace {

constexpr std::uint16_t kSelectionColumn = 58;  // "->" before the selected slot
constexpr std::uint16_t kNumberColumn = 60;
constexpr std::uint16_t kDateColumn = 63;
constexpr std::size_t kDateWidth = 17;  // "31-DEC-2107 23:59", up to column 79
constexpr std::uint16_t kFirstRow = 3;    // slot n on row n + 2
constexpr int kCellWidth = kScreenWidth / kTextColumns;
constexpr int kCellHeight = kScreenHeight / kTextRows;

// Month 0 and 13 to 15 of a damaged stamp have no name.
constexpr std::string_view kMonthNames[16] = {
    "",     "JAN-", "FEB-", "MAR-", "APR-", "MAY-", "JUN-", "JUL-",
    "AUG-", "SEP-", "OCT-", "NOV-", "DEC-", "",     "",     "",
};

}  // namespace

// "7-JUN-1995 14:5", padded with blanks to the full width so that a shorter
// date leaves nothing of a longer one.
void BuildSlotDateText(const StampRecord& stamp, std::span<char, kTextCapacity> text) {
  text[0] = '\0';
  AppendNumber(text, stamp.day);
  AppendText(text, "-");
  const std::string_view month = kMonthNames[stamp.month & 15];
  AppendText(text, std::span(month.data(), month.size()));
  AppendNumber(text, stamp.yearSince1900 + 1900u);
  AppendText(text, " ");
  AppendNumber(text, stamp.hour);
  AppendText(text, ":");
  AppendNumber(text, stamp.minute);
  AppendText(text, "                 ");
  text[kDateWidth] = '\0';
}

void DrawSlotList(std::uint16_t selectedSlot) {
  for (std::uint16_t slot = 1; slot <= kSlotCount; ++slot) {
    const std::uint16_t row = slot + kFirstRow - 1;
    char path[kTextCapacity];
    SlotFilePath(slot, path);

    // A slot with no readable file or time shows blanks, not an old date.
    char slotDateText[kTextCapacity] = "                 ";
    const FileHandle handle = OpenRead(path);
    if (handle != kNoFile) {
      StampRecord stamp;
      const bool stamped = FileStamp(handle, stamp);
      Close(handle);
      if (stamped) BuildSlotDateText(stamp, slotDateText);
    }
    GotoCell(row, kDateColumn);
    SetTextColour(kWhite);
    WriteText(slotDateText);

    const bool selected = slot == selectedSlot;
    SetTextColour(selected ? kYellow : kWhite);
    GotoCell(row, kSelectionColumn);
    WriteText(selected ? "->" : "  ");
    // Left in the row's colour: yellow after slot 10 when it is selected.
    WriteNumber(row, kNumberColumn, slot);
  }
}

std::uint16_t SlotAt(int x, int y) {
  // A slot's line runs from its marker to the last column its date can fill.
  if (x < (kSelectionColumn - 1) * kCellWidth || x >= static_cast<int>(kDateColumn - 1 + kDateWidth) * kCellWidth)
    return 0;
  const int row = y / kCellHeight + 1;
  return row >= kFirstRow && row < kFirstRow + kSlotCount ? static_cast<std::uint16_t>(row - kFirstRow + 1) : 0;
}
