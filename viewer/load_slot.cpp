// The unit-position file of a save slot, read into the unit table.
#include "viewer_parts.h"

UnitTable unitTable;

namespace {
// The file is read into this one record, 14 bytes at a time; its spare byte
// is never filled and stays 0.
UnitRecord recordBuffer;

std::span<std::uint8_t> RecordBytes() {
  return std::span(reinterpret_cast<std::uint8_t*>(&recordBuffer), sizeof recordBuffer);
}
}  // namespace

void SlotFilePath(std::uint16_t slot, std::span<char, kTextCapacity> path) {
  path[0] = '\0';
  AppendText(path, ".\\GAME_");
  AppendNumber(path, slot);
  AppendText(path, "\\TALMERK.DAT");
}

void LoadSlot(std::uint16_t slot) {
  char path[kTextCapacity];
  SlotFilePath(slot, path);

  if (!FileExists(path)) {
    // No file: the panels show no units, so the table holds none either. An
    // open report waits for the next load that finds its file.
    DrawRowMarkers(kBlack);
    DrawColumnMarkers(kBlack);
    DrawPanels();
    unitTable.count = 0;
    return;
  }

  DrawRowMarkers(kBlack);
  DrawRowMarkers(kYellow);
  DrawColumnMarkers(kBlack);
  DrawColumnMarkers(kYellow);
  DrawPanels();

  const FileHandle handle = OpenRead(path);
  unitTable.count = 0;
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
