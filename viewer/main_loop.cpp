// The main procedure: start-up, the key loop and the key commands.
#include "platform/pc_keys.h"
#include "platform/screen.h"
#include "viewer.h"
#include "viewer_parts.h"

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
    {pc::kEscape, Command::Leave, 0},     {'D', Command::Report, 0},         {'d', Command::Report, 0},
    {pc::kUp, Command::Up, 0},            {pc::kDown, Command::Down, 0},     {pc::kLeft, Command::Left, 0},
    {pc::kRight, Command::Right, 0},      {pc::kPageUp, Command::PreviousSlot, 0},
    {pc::kPageDown, Command::NextSlot, 0}, {'1', Command::SelectSlot, 1},   {'2', Command::SelectSlot, 2},
    {'3', Command::SelectSlot, 3},        {'4', Command::SelectSlot, 4},     {'5', Command::SelectSlot, 5},
    {'6', Command::SelectSlot, 6},        {'7', Command::SelectSlot, 7},     {'8', Command::SelectSlot, 8},
    {'9', Command::SelectSlot, 9},        {'0', Command::SelectSlot, 10},
};

std::uint16_t selectedSlot;
std::uint8_t key;

// What the viewer does after one wait.
enum class Step { kLoad, kCursor, kSlotList, kRestart, kLeave };

const KeyCommand* FindCommand(std::uint8_t code) {
  for (const KeyCommand& entry : kKeyCommands)
    if (entry.code == code) return &entry;
  return nullptr;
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

Step CarryOut(const KeyCommand& entry) {
  switch (entry.command) {
    case Command::Leave:
      return Step::kLeave;
    case Command::Report:
      BeginReport();
      return Step::kLoad;
    case Command::Up:
      CursorUp();
      return Step::kCursor;
    case Command::Down:
      CursorDown();
      return Step::kCursor;
    case Command::Left:
      CursorLeft();
      return Step::kCursor;
    case Command::Right:
      CursorRight();
      return Step::kCursor;
    case Command::PreviousSlot:
      selectedSlot = selectedSlot == 1 ? kSlotCount : selectedSlot - 1;
      ResetCursor();
      return Step::kLoad;
    case Command::NextSlot:
      selectedSlot = selectedSlot == kSlotCount ? 1 : selectedSlot + 1;
      ResetCursor();
      return Step::kLoad;
    case Command::SelectSlot:
      selectedSlot = entry.slot;
      return Step::kLoad;
  }
  return Step::kLoad;
}

// Waits until something calls for a step: an accepted key, a click on a
// cell, or a changed slot file. Other keys only show their code.
Step NextStep() {
  for (;;) {
    const InputEvent event = ReadInput();
    switch (event.kind) {
      case InputEvent::kKey:
        // An extended key comes as 0 and then its scan code.
        key = event.key != pc::kExtended ? event.key : ReadKey();
        ShowKeyCode(key);
        if (const KeyCommand* entry = FindCommand(key)) return CarryOut(*entry);
        break;
      case InputEvent::kClick:
        if (PlaceCursor(event.x, event.y)) return Step::kCursor;
        break;
      case InputEvent::kFilesChanged:
        // A save of the slot shown loads it again, as its digit would.
        return (event.tags >> selectedSlot) & 1 ? Step::kLoad : Step::kSlotList;
      case InputEvent::kRestart:
        return Step::kRestart;
    }
  }
}

void DrawCursorMarkers() {
  DrawRowMarkers(kYellow);
  DrawColumnMarkers(kYellow);
}

// The screen and the state as the program starts, in the current directory.
void StartUp() {
  EnterGraphics();
  selectedSlot = 1;
  unitTable.count = 0;
  reportHandle = kNoFile;
  mapCursor = kCursorStart;
  key = 0;
  SetTextColour(kWhite);
  DrawFixedScreen();
  // A slot's file is watched under its slot number.
  for (std::uint16_t slot = 1; slot <= kSlotCount; ++slot) {
    char path[kTextCapacity];
    SlotFilePath(slot, path);
    WatchFile(path, slot);
  }
  DrawSlotList(selectedSlot);
  DrawCursorMarkers();
}

}  // namespace

void RunViewer() {
  StartUp();
  // The first pass loads slot 1 without waiting for a key.
  for (Step step = Step::kLoad; step != Step::kLeave; step = NextStep()) {
    switch (step) {
      case Step::kCursor:
        DrawCursorMarkers();
        UpdateInspector();
        break;
      case Step::kRestart:
        // A report begun in the folder left behind stays empty, as on ESC.
        if (reportHandle != kNoFile) Close(reportHandle);
        StartUp();
        [[fallthrough]];
      case Step::kLoad:
        DrawCursorMarkers();
        LoadSlot(selectedSlot);
        // After the load, so that the inspector lists the units now shown.
        UpdateInspector();
        DrawSlotList(selectedSlot);
        DrawCursorMarkers();
        break;
      case Step::kSlotList:
        DrawSlotList(selectedSlot);
        break;
      case Step::kLeave:
        break;
    }
  }
  LeaveGraphics();
}
