// The Win32 message loop: each message goes to the window's own keys, the
// keyboard, the window, the file watch or a dropped folder.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <iterator>

#include "platform/backend.h"
#include "platform/window/game_folder.h"
#include "platform/pc_keys.h"
#include "platform/win32/win32_backend.h"

namespace {

// The game folder of the last drop, until the viewer takes its restart.
wchar_t droppedFolder[kFolderCapacity];

bool IsFolder(const wchar_t* path) {
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The first dropped item that stands for a game folder is where the viewer
// starts again. It is entered only then: a drop may come while a load waits
// for a save, and the rest of that load reads the folder it began in.
void OnDrop(HDROP drop) {
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    static wchar_t path[kFolderCapacity], folder[kFolderCapacity];
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    if (length == 0 || length >= kFolderCapacity) continue;
    DragQueryFileW(drop, i, path, kFolderCapacity);
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        !GameFolderOf(std::wstring_view(path, length), (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0, folder) ||
        !IsFolder(folder))
      continue;
    std::copy(std::begin(folder), std::end(folder), droppedFolder);
    PushRestart();
    break;
  }
  DragFinish(drop);
}

bool CtrlOnly() { return GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_MENU) >= 0; }

// A key ends a notice in the title; Alt+Enter, PrintScreen and Ctrl+F5 are
// the window's own, every other key is the viewer's. Ctrl+O is the viewer's
// too, and opens the folder dialog.
bool OnShortcutKey(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
    EndTitleNotice();
    if (wParam == VK_RETURN && ((lParam >> 29) & 1)) {
      ToggleFullscreen();
      return true;
    }
    if (wParam == VK_F5 && CtrlOnly()) {
      SaveScreenshot();
      return true;
    }
    const bool repeated = (lParam >> 30) & 1;
    if (wParam == 'O' && CtrlOnly() && !repeated) ChooseFolder();
  }
  // PrintScreen comes only as a key-up: the system takes its key-down.
  if ((message == WM_KEYUP || message == WM_SYSKEYUP) && wParam == VK_SNAPSHOT) {
    SaveScreenshot();
    return true;
  }
  return false;
}

}  // namespace

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != MainWindow()) return DefWindowProcW(window, message, wParam, lParam);
  if (OnShortcutKey(message, wParam, lParam) || OnKeyMessage(message, wParam, lParam)) return 0;
  switch (message) {
    case WM_DROPFILES:
      OnDrop(reinterpret_cast<HDROP>(wParam));
      return 0;
    case kFilesChangedMessage:
      OnFilesChangedMessage();
      return 0;
    case kChooserFailedMessage:
      TellChooserTrouble(ChooserTrouble::kNotStarted);
      return 0;
    case WM_TIMER:
      OnChangesDueTimer();
      return 0;
    default:
      break;
  }
  LRESULT result = 0;
  if (OnWindowMessage(message, wParam, lParam, result)) return result;
  return DefWindowProcW(window, message, wParam, lParam);
}

void EnterDroppedFolder() {
  if (droppedFolder[0]) SetCurrentDirectoryW(droppedFolder);
  droppedFolder[0] = L'\0';
}

InputEvent ReadInput() {
  StartWatching();
  PresentScreen();
  while (!InputWaiting()) {
    MSG message;
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
      PushKey(pc::kEscape);  // the message queue is gone: nothing more can come
      break;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return TakeInput();
}
