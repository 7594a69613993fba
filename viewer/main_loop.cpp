// The viewer's step: start-up, the key commands and what each event does.
#include "platform/pc_keys.h"
#include "platform/screen.h"
#include "viewer.h"
#include "viewer_parts.h"

namespace {

enum class Command { kLeave, kReport, kUp, kDown, kLeft, kRight, kPreviousSlot, kNextSlot, kSelectSlot };

struct KeyCommand {
  std::uint8_t code;
  Command command;
  std::uint16_t slot;  // for kSelectSlot
};

// Character codes and scan codes share one code space, so H, P, K, M, I and Q
// act as the arrows and pages, and F10 as D.
constexpr KeyCommand kKeyCommands[] = {
    {pc::kEscape, Command::kLeave, 0},     {'D', Command::kReport, 0},         {'d', Command::kReport, 0},
    {pc::kUp, Command::kUp, 0},            {pc::kDown, Command::kDown, 0},     {pc::kLeft, Command::kLeft, 0},
    {pc::kRight, Command::kRight, 0},      {pc::kPageUp, Command::kPreviousSlot, 0},
    {pc::kPageDown, Command::kNextSlot, 0}, {'1', Command::kSelectSlot, 1},   {'2', Command::kSelectSlot, 2},
    {'3', Command::kSelectSlot, 3},        {'4', Command::kSelectSlot, 4},     {'5', Command::kSelectSlot, 5},
    {'6', Command::kSelectSlot, 6},        {'7', Command::kSelectSlot, 7},     {'8', Command::kSelectSlot, 8},
    {'9', Command::kSelectSlot, 9},        {'0', Command::kSelectSlot, 10},
};

std::uint16_t selectedSlot;
// A 0 came: the next key byte is the scan code of an extended key.
bool extendedPending;
bool running;

// What the viewer does for one event.
enum class Step { kNone, kLoad, kCursor, kSlotList, kRestart, kLeave };

const KeyCommand* FindCommand(std::uint8_t code) {
  for (const KeyCommand& entry : kKeyCommands)
    if (entry.code == code) return &entry;
  return nullptr;
}

// The code in hexadecimal after the key help, always two columns wide so that
// a one-digit code leaves nothing of the one before.
void ShowKeyCode(std::uint8_t code) {
  char text[3] = {};
  NumToText(code, 16, std::span(text, 2));
  if (text[1] == '\0') text[1] = ' ';
  GotoCell(14, 60);
  WriteText(text);
}

Step CarryOut(const KeyCommand& entry) {
  switch (entry.command) {
    case Command::kLeave:
      return Step::kLeave;
    case Command::kReport:
      BeginReport();
      return Step::kLoad;
    case Command::kUp:
      CursorUp();
      return Step::kCursor;
    case Command::kDown:
      CursorDown();
      return Step::kCursor;
    case Command::kLeft:
      CursorLeft();
      return Step::kCursor;
    case Command::kRight:
      CursorRight();
      return Step::kCursor;
    case Command::kPreviousSlot:
      selectedSlot = selectedSlot == 1 ? kSlotCount : selectedSlot - 1;
      ResetCursor();
      return Step::kLoad;
    case Command::kNextSlot:
      selectedSlot = selectedSlot == kSlotCount ? 1 : selectedSlot + 1;
      ResetCursor();
      return Step::kLoad;
    case Command::kSelectSlot:
      selectedSlot = entry.slot;
      return Step::kLoad;
  }
  return Step::kLoad;
}

Step StepForKey(std::uint8_t byte) {
  // An extended key comes as 0 and then its scan code.
  if (!extendedPending && byte == pc::kExtended) {
    extendedPending = true;
    return Step::kNone;
  }
  extendedPending = false;
  // Every key shows its code; only the commands do more.
  ShowKeyCode(byte);
  const KeyCommand* entry = FindCommand(byte);
  return entry ? CarryOut(*entry) : Step::kNone;
}

Step StepFor(const InputEvent& event) {
  // Between a 0 and its scan code only key bytes count, as on the PC.
  if (extendedPending && event.kind != InputEvent::kKey) return Step::kNone;
  switch (event.kind) {
    case InputEvent::kKey:
      return StepForKey(event.key);
    case InputEvent::kClick: {
      if (PlaceCursor(event.x, event.y)) return Step::kCursor;
      // A slot's line selects the slot as its digit does; no key was read,
      // so no key code is shown.
      const std::uint16_t slot = SlotAt(event.x, event.y);
      return slot ? CarryOut({0, Command::kSelectSlot, slot}) : Step::kNone;
    }
    case InputEvent::kFilesChanged:
      // The newest save is shown: the slot written last is selected and
      // loaded as its digit would; a change to the slot shown loads it again.
      if (event.written >= 1 && event.written <= kSlotCount) {
        // The player studying one slot is told why the panels show another.
        if (event.written != selectedSlot) TellSaveFollowed(event.written);
        selectedSlot = event.written;
        return Step::kLoad;
      }
      return (event.tags >> selectedSlot) & 1 ? Step::kLoad : Step::kSlotList;
    case InputEvent::kRestart:
      return Step::kRestart;
  }
  return Step::kNone;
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
  extendedPending = false;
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

// The selected slot loaded, and what shows it; never a save half written.
void Load() {
  AwaitFinishedFile(selectedSlot);
  LoadSlot(selectedSlot);
  // After the load, so that the inspector lists the units now shown.
  UpdateInspector();
  DrawSlotList(selectedSlot);
  // Last: the inspector's readout may cover the lower arrows.
  DrawCursorMarkers();
}

}  // namespace

void ViewerStart() {
  StartUp();
  // The first pass loads slot 1 without waiting for a key.
  Load();
  running = true;
}

bool ViewerHandle(const InputEvent& event) {
  if (!running) return false;
  switch (StepFor(event)) {
    case Step::kNone:
      break;
    case Step::kCursor:
      // The cursor's own calls have moved its arrows.
      UpdateInspector();
      break;
    case Step::kRestart:
      // A report begun in the folder left behind stays empty, as on ESC.
      if (reportHandle != kNoFile) Close(reportHandle);
      StartUp();
      Load();
      break;
    case Step::kLoad:
      Load();
      break;
    case Step::kSlotList:
      DrawSlotList(selectedSlot);
      break;
    case Step::kLeave:
      LeaveGraphics();
      running = false;
      break;
  }
  return running;
}
