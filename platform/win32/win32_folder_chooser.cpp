// Ctrl+O: the system's folder dialog, on a thread of its own so that the
// message loop goes on meanwhile (file changes, painting). The folder chosen
// comes back as a drop does: a WM_DROPFILES message with the one path.
#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "platform/window/game_folder.h"
#include "platform/win32/win32_backend.h"

namespace {

// The dialog's class and the two interfaces used, as Windows numbers them
// (here rather than from the uuid library, which would bring some thousand
// other numbers into the program).
constexpr CLSID kFileOpenDialog = {0xDC1C5A9C, 0xE88A, 0x4DDE, {0xA5, 0xA1, 0x60, 0xF8, 0x2A, 0x20, 0xAE, 0xF7}};
constexpr IID kFileOpenDialogInterface = {0xD57C7288, 0xD4AD, 0x4768, {0xBE, 0x02, 0x9D, 0x96, 0x95, 0x32, 0xD9, 0x60}};
constexpr IID kShellItemInterface = {0x43826D1E, 0xE718, 0x42EE, {0xBC, 0x55, 0xA1, 0xE2, 0x61, 0xC3, 0x7B, 0xFE}};

LONG choosing;

// The path as the drop handler takes it: a DROPFILES block of wide names,
// posted to the window, which frees it with DragFinish.
void PostAsDrop(const wchar_t* path) {
  const SIZE_T length = lstrlenW(path);
  const HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + (length + 2) * sizeof(wchar_t));
  if (!block) return;
  auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  auto* names = reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(drop) + sizeof(DROPFILES));
  CopyMemory(names, path, length * sizeof(wchar_t));  // GHND has zeroed the two NULs after it
  GlobalUnlock(block);
  if (!PostMessageW(MainWindow(), WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0)) GlobalFree(block);
}

void ShowDialog(IFileOpenDialog* dialog) {
  DWORD options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(L"TALMERK: the game folder");
  static wchar_t here[kFolderCapacity];
  const DWORD length = GetCurrentDirectoryW(kFolderCapacity, here);
  IShellItem* start = nullptr;
  if (length > 0 && length < kFolderCapacity &&
      SUCCEEDED(SHCreateItemFromParsingName(here, nullptr, kShellItemInterface, reinterpret_cast<void**>(&start)))) {
    dialog->SetFolder(start);
    start->Release();
  }
  IShellItem* chosen = nullptr;
  if (FAILED(dialog->Show(MainWindow())) || FAILED(dialog->GetResult(&chosen))) return;  // cancelled
  wchar_t* path = nullptr;
  if (SUCCEEDED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path))) PostAsDrop(path);
  CoTaskMemFree(path);
  chosen->Release();
}

DWORD WINAPI RunDialog(void*) {
  bool shown = false;
  if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {
    IFileOpenDialog* dialog = nullptr;
    if (SUCCEEDED(CoCreateInstance(kFileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, kFileOpenDialogInterface,
                                   reinterpret_cast<void**>(&dialog)))) {
      ShowDialog(dialog);
      dialog->Release();
      shown = true;
    }
    CoUninitialize();
  }
  InterlockedExchange(&choosing, 0);
  // The title is the window thread's to set.
  if (!shown) PostMessageW(MainWindow(), kChooserFailedMessage, 0, 0);
  return 0;
}

}  // namespace

void ChooseFolder() {
  if (InterlockedCompareExchange(&choosing, 1, 0) != 0) {
    TellChooserTrouble(ChooserTrouble::kOpen);
    return;
  }
  const HANDLE thread = CreateThread(nullptr, 0, RunDialog, nullptr, 0, nullptr);
  if (!thread) {
    InterlockedExchange(&choosing, 0);
    TellChooserTrouble(ChooserTrouble::kNotStarted);
    return;
  }
  CloseHandle(thread);
}
