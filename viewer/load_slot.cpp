// The unit-position file of a save slot, read into the unit table.
#include "viewer_parts.h"

UnitTable unitTable;

namespace {

UnitRecord recordBuffer;

std::span<std::uint8_t> RecordBytes() {
  return std::span(reinterpret_cast<std::uint8_t*>(&recordBuffer), sizeof recordBuffer);
}

void SlotFolderPath(std::uint16_t slot, std::span<char, kTextCapacity> path) {
  path[0] = '\0';
  AppendText(path, ".\\GAME_");
  AppendNumber(path, slot);
}

}  // namespace

void SlotFilePath(std::uint16_t slot, std::span<char, kTextCapacity> path) {
  SlotFolderPath(slot, path);
  AppendText(path, "\\TALMERK.DAT");
}

bool AnySlotFolder() {
  for (std::uint16_t slot = 1; slot <= kSlotCount; ++slot) {
    char path[kTextCapacity];
    SlotFolderPath(slot, path);
    if (FileExists(path)) return true;
  }
  return false;
}

// The panels are cleared for the slot's units, which are kept, drawn and
// written to an open report one by one as the file is read; the report is
// closed after the last of them.
void LoadSlot(std::uint16_t slot) {
  char path[kTextCapacity];
  SlotFilePath(slot, path);
  DrawPanels();
  unitTable.count = 0;
  const FileHandle handle = OpenRead(path);
  // No file: no units, and an open report waits for the next load that
  // finds its file. One that is there but cannot be read gets the report
  // closed, empty.
  if (handle == kNoFile && !FileExists(path)) return;
  for (;;) {
    // Records inside a hole are all zero bytes, never units: passing over
    // them changes nothing but the time a huge sparse file takes.
    SkipHole(handle, kRecordLength);
    if (RdBin(handle, RecordBytes(), kRecordLength) != kRecordLength) break;
    if (recordBuffer.row == 0 || recordBuffer.column == 0) continue;
    // Units beyond the table's capacity are not kept, but are still
    // reported and drawn.
    if (unitTable.count < kTableCapacity) unitTable.entries[unitTable.count++] = recordBuffer;
    const DisplayClass unitClass = ClassifyUnit(recordBuffer.side, recordBuffer.status);
    if (reportHandle != kNoFile) WriteReportLine(recordBuffer, unitClass);
    DrawUnitMarker(recordBuffer.row, recordBuffer.column, recordBuffer.level, recordBuffer.side, unitClass);
  }
  EndReport();
  if (handle != kNoFile) Close(handle);
}
