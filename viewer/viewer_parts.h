#pragma once
// What the parts of the viewer call in one another, and the one header of
// the viewer's insides that tests, benchmarks and the fuzzer may include.
// All state is module-level, one instance each, set up again by ViewerStart and
// by a fresh start in another folder.
#include <cstdint>
#include <span>

#include "platform/files.h"
#include "platform/screen.h"

// Geometry shared by the panels, the unit markers and the cursor.
inline constexpr int kPanelOriginX = 100;
inline constexpr int kPanelOriginY = 70;
inline constexpr int kPanelSpacing = 65;
inline constexpr int kPanelCount = 4;
inline constexpr std::uint16_t kSlotCount = 10;
inline constexpr std::uint8_t kWhite = 15;
inline constexpr std::uint8_t kYellow = 14;
inline constexpr std::uint8_t kBlack = 0;

// One record of a unit-position file, its 14 bytes as they stand there.
struct UnitRecord {
  std::uint8_t row;
  std::uint8_t column;
  std::uint8_t level;
  std::uint8_t unused3to8[6];
  std::uint8_t side;
  std::uint8_t status;
  std::uint8_t unused11to13[3];
};
inline constexpr std::uint16_t kRecordLength = 14;
static_assert(sizeof(UnitRecord) == kRecordLength);
inline constexpr std::uint16_t kTableCapacity = 1000;

// Colour of the unit's marker and its class number in the report.
using DisplayClass = std::uint8_t;

// Fixed screen and panels.
void DrawFixedScreen();
void DrawPanelFrame(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height,
                    std::uint8_t colour);
void DrawPanels();

// Unit file and table.
struct UnitTable {
  UnitRecord entries[kTableCapacity];
  std::uint16_t count;
};
extern UnitTable unitTable;
// Paths and numbers are built in texts of this capacity.
inline constexpr std::size_t kTextCapacity = 32;
void SlotFilePath(std::uint16_t slot, std::span<char, kTextCapacity> path);
// True when one of the slot folders is there.
bool AnySlotFolder();
// Decimal numbers: appended to a text, or written at a text cell (row, column).
void AppendNumber(std::span<char> text, std::uint32_t value);
void WriteNumber(std::uint16_t row, std::uint16_t column, std::uint32_t value);
void LoadSlot(std::uint16_t slot);
DisplayClass ClassifyUnit(std::uint8_t side, std::uint8_t status);

// Unit markers: a unit's five pixels on its panel.
void DrawUnitMarker(std::uint8_t row, std::uint8_t column, std::uint8_t level, std::uint8_t side,
                    DisplayClass unitClass);

// Cursor and inspector.
struct MapCursor {
  std::uint16_t pixelColumn;
  std::uint16_t pixelRow;
  std::uint16_t x;
  std::uint16_t y;
  std::uint16_t level;
};
extern MapCursor mapCursor;
// The first cell of panel 0.
inline constexpr MapCursor kCursorStart{1, 1, 0, 0, 0};
// The cursor's markers are four arrows outside the panels: two point at its
// row, two at its column.
void DrawRowMarkers(std::uint8_t colour);
void DrawColumnMarkers(std::uint8_t colour);
void CursorUp();
void CursorDown();
void CursorLeft();
void CursorRight();
void ResetCursor();
// Puts the cursor on the cell whose unit markers are centred on screen pixel
// (x, y), moving its arrows; false, and nothing changed, off the cells.
bool PlaceCursor(int x, int y);
void UpdateInspector();

// Slot list.
void DrawSlotList(std::uint16_t selectedSlot);
// The slot whose line of the list holds screen pixel (x, y); 0 off the lines.
std::uint16_t SlotAt(int x, int y);
void BuildSlotDateText(const StampRecord& stamp, std::span<char, kTextCapacity> text);

// Report.
extern FileHandle reportHandle;
void BeginReport();
void WriteReportLine(const UnitRecord& record, DisplayClass unitClass);
void EndReport();
