// The main procedure: start-up, the key loop and the key commands.
#include "platform/screen.h"
#include "viewer/viewer.h"
#include "viewer/viewer_parts.h"

namespace {

enum class Command { Leave, Report, Up, Down, Left, Right, PreviousSlot, NextSlot, SelectSlot };

struct KeyCommand {
  std::uint8_t code;
  Command command;
  std::uint16_t slot;  // for SelectSlot
};

// Character codes and scan codes share one code space, so H, P, K, M, I and Q
// act as the arrows and pages, and F10 as D.
constexpr KeyCommand kKeyCommands[] = {
    {0x1B, Command::Leave, 0},        {0x44, Command::Report, 0},      {0x64, Command::Report, 0},
    {0x48, Command::Up, 0},           {0x50, Command::Down, 0},        {0x4B, Command::Left, 0},
    {0x4D, Command::Right, 0},        {0x49, Command::PreviousSlot, 0}, {0x51, Command::NextSlot, 0},
    {0x31, Command::SelectSlot, 1},   {0x32, Command::SelectSlot, 2},  {0x33, Command::SelectSlot, 3},
    {0x34, Command::SelectSlot, 4},   {0x35, Command::SelectSlot, 5},  {0x36, Command::SelectSlot, 6},
    {0x37, Command::SelectSlot, 7},   {0x38, Command::SelectSlot, 8},  {0x39, Command::SelectSlot, 9},
    {0x30, Command::SelectSlot, 10},
};

std::uint16_t selectedSlot;
std::uint8_t key;
std::uint8_t lastKey;
bool firstPass;

const KeyCommand* FindCommand(std::uint8_t code) {
  for (const KeyCommand& entry : kKeyCommands)
    if (entry.code == code) return &entry;
  return nullptr;
}

bool IsArrow(std::uint8_t code) {
  const KeyCommand* entry = FindCommand(code);
  return entry && (entry->command == Command::Up || entry->command == Command::Down ||
                   entry->command == Command::Left || entry->command == Command::Right);
}

// The code in hexadecimal after the key help, always two columns wide so that
// a one-digit code leaves nothing of the one before.
void ShowKeyCode(std::uint8_t code) {
  char text[3] = {};
  bool ok;
  NumToText(code, 16, std::span(text, 2), ok);
  if (text[1] == '\0') text[1] = ' ';
  GotoCell(14, 60);
  WriteText(text);
}

// An extended key comes as 0 and then its scan code.
std::uint8_t ReadKeyCode() {
  const std::uint8_t first = ReadKey();
  return first != 0 ? first : ReadKey();
}

const KeyCommand& ReadAcceptedKey() {
  for (;;) {
    key = ReadKeyCode();
    ShowKeyCode(key);
    if (const KeyCommand* entry = FindCommand(key)) return *entry;
  }
}

// False for ESC.
bool CarryOut(const KeyCommand& entry) {
  switch (entry.command) {
    case Command::Leave:
      return false;
    case Command::Report:
      BeginReport();
      break;
    case Command::Up:
      CursorUp();
      break;
    case Command::Down:
      CursorDown();
      break;
    case Command::Left:
      CursorLeft();
      break;
    case Command::Right:
      CursorRight();
      break;
    case Command::PreviousSlot:
      selectedSlot = selectedSlot == 1 ? kSlotCount : selectedSlot - 1;
      ResetCursor();
      break;
    case Command::NextSlot:
      selectedSlot = selectedSlot == kSlotCount ? 1 : selectedSlot + 1;
      ResetCursor();
      break;
    case Command::SelectSlot:
      selectedSlot = entry.slot;
      break;
  }
  return true;
}

void StartUp() {
  EnterGraphics();
  selectedSlot = 1;
  unitTable.count = 0;
  reportHandle = kNoFile;
  mapCursor = {1, 1, 0, 0, 0};
  key = 0;
  lastKey = 0;
  SetTextColour(kWhite);
  DrawFixedScreen();
  firstPass = true;
}

}  // namespace

void RunViewer() {
  StartUp();
  for (;;) {
    DrawSlotList(selectedSlot);
    DrawRowMarkers(kYellow);
    DrawColumnMarkers(kYellow);
    // The first pass loads slot 1 without waiting for a key.
    key = 0;
    for (;;) {
      if (!firstPass && !CarryOut(ReadAcceptedKey())) {
        LeaveGraphics();
        return;
      }
      lastKey = key;
      firstPass = false;
      DrawRowMarkers(kYellow);
      DrawColumnMarkers(kYellow);
      if (!IsArrow(lastKey)) break;
      UpdateInspector();
    }
    // The inspector follows the load, so that it lists the units now shown.
    LoadSlot(selectedSlot);
    UpdateInspector();
  }
}
