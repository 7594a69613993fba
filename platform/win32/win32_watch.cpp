// The live update: a thread waits on the changes in the folders on the way
// of the watched files and posts a message to the window, which holds them
// back until their burst is over and wakes for that with a timer. Windows
// tells of no close: every change may be followed by more, so a burst is
// over after its quiet time. A read waits for that, and while the game holds
// the file shared with nobody.
//
// Each folder is watched by itself, not the game folder with its subtree:
// Wine reports no changes below the folder watched. A change of a folder on
// the way (a slot folder created, renamed or removed) watches that folder
// anew.
#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "platform/backend.h"
#include "platform/window/debounce.h"
#include "platform/win32/change_records.h"
#include "platform/win32/win32_backend.h"

namespace {

constexpr UINT_PTR kChangesDueTimer = 1;
// How long a read waits for a file held by another program, and how often
// it looks whether it is free.
constexpr ULONGLONG kLongestHoldMilliseconds = 5000;
constexpr DWORD kHoldLookMilliseconds = 20;
constexpr std::size_t kNameLength = 64;
constexpr unsigned kMaxWatches = 16;
constexpr unsigned kMaxFolders = 32;
constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
                           FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_CREATION;

// A path relative to the game folder, backslashes, no ".\" before it.
struct Path {
  wchar_t name[kNameLength + 1];
  int length;
};

struct Watch {
  Path path;
  unsigned tag;
};

struct Folder {
  Path path;  // empty: the game folder itself
  HANDLE handle;
  OVERLAPPED overlapped;
  alignas(DWORD) std::uint8_t changes[4096];
};

// Set by the window's thread while no watching thread runs; read by it then.
Watch watches[kMaxWatches];
unsigned watchCount;
bool watchesChanged;

Folder folders[kMaxFolders];
unsigned folderCount;

HANDLE thread;
HANDLE stopEvent;
HWND target;
volatile LONG changedTags;  // bits the window has not taken yet
volatile LONG writtenTag = kNothingWritten;  // the file written last, of those

bool SameIgnoringCase(const wchar_t* a, const wchar_t* b, int length) {
  return CompareStringOrdinal(a, length, b, length, TRUE) == CSTR_EQUAL;
}

// Whether the entry at path is the watched file or a folder on its way.
bool OnTheWay(const Path& path, const Path& watched) {
  return (path.length == watched.length || (path.length < watched.length && watched.name[path.length] == L'\\')) &&
         SameIgnoringCase(path.name, watched.name, path.length);
}

LONG TagsAt(const Path& path) {
  LONG tags = 0;
  for (unsigned i = 0; i < watchCount; ++i)
    if (OnTheWay(path, watches[i].path)) tags |= 1L << watches[i].tag;
  return tags;
}

// The tag of a watched file the change at path wrote: made it, wrote into
// it, renamed it into place, or made or renamed into place a folder on its
// way with the file already in it; kNothingWritten for any other.
LONG WrittenAt(const Path& path, DWORD action) {
  if (action != FILE_ACTION_ADDED && action != FILE_ACTION_MODIFIED && action != FILE_ACTION_RENAMED_NEW_NAME)
    return kNothingWritten;
  for (unsigned i = 0; i < watchCount; ++i) {
    if (!OnTheWay(path, watches[i].path)) continue;
    if (path.length == watches[i].path.length) return watches[i].tag;
    const DWORD attributes = GetFileAttributesW(watches[i].path.name);
    if (action != FILE_ACTION_MODIFIED && attributes != INVALID_FILE_ATTRIBUTES &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      return watches[i].tag;
  }
  return kNothingWritten;
}

// Every folder on the way of every watched file, each once.
void ListFolders() {
  folderCount = 0;
  auto add = [](const Path& path) {
    for (unsigned i = 0; i < folderCount; ++i)
      if (folders[i].path.length == path.length && SameIgnoringCase(folders[i].path.name, path.name, path.length))
        return;
    if (folderCount == kMaxFolders) return;
    Folder& folder = folders[folderCount++];
    folder.path = path;
    folder.handle = INVALID_HANDLE_VALUE;
    folder.overlapped = {};
    folder.overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  };
  add(Path{});
  for (unsigned i = 0; i < watchCount; ++i)
    for (int at = 0; at < watches[i].path.length; ++at)
      if (watches[i].path.name[at] == L'\\') {
        Path folder{};
        std::copy(watches[i].path.name, watches[i].path.name + at, folder.name);
        folder.length = at;
        add(folder);
      }
}

void Unwatch(Folder& folder) {
  if (folder.handle == INVALID_HANDLE_VALUE) return;
  DWORD bytes;
  CancelIoEx(folder.handle, &folder.overlapped);
  GetOverlappedResult(folder.handle, &folder.overlapped, &bytes, TRUE);
  CloseHandle(folder.handle);
  folder.handle = INVALID_HANDLE_VALUE;
}

// Waits for the folder's next changes; a folder that is not there now is
// left until the folder above it reports it.
void Arm(Folder& folder) {
  if (folder.handle == INVALID_HANDLE_VALUE)
    folder.handle = CreateFileW(folder.path.length ? folder.path.name : L".", FILE_LIST_DIRECTORY,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (folder.handle == INVALID_HANDLE_VALUE) return;
  ResetEvent(folder.overlapped.hEvent);
  if (!ReadDirectoryChangesW(folder.handle, folder.changes, sizeof folder.changes, FALSE, kChanges, nullptr,
                             &folder.overlapped, nullptr)) {
    CloseHandle(folder.handle);
    folder.handle = INVALID_HANDLE_VALUE;
  }
}

// The tags of what changed in folder, and the file written last there if
// one was; folders below an entry that changed are watched anew.
LONG TakeChanges(Folder& folder, LONG& written) {
  DWORD bytes = 0;
  if (!GetOverlappedResult(folder.handle, &folder.overlapped, &bytes, FALSE)) {
    CloseHandle(folder.handle);  // the folder went away
    folder.handle = INVALID_HANDLE_VALUE;
    return TagsAt(folder.path);
  }
  // No bytes: more changed than the buffer could tell. Any file may have.
  LONG tags = 0;
  const bool whole = ForEachChangeRecord(std::span(folder.changes, bytes), [&](const ChangeRecord& change) {
    Path path = folder.path;
    if (path.length > 0 && path.length < static_cast<int>(kNameLength)) path.name[path.length++] = L'\\';
    const int length = std::min(static_cast<int>(change.nameLength), static_cast<int>(kNameLength) - path.length);
    std::copy(change.name, change.name + length, path.name + path.length);
    path.length += length;
    path.name[path.length] = L'\0';
    tags |= TagsAt(path);
    if (const LONG tag = WrittenAt(path, change.action); tag != kNothingWritten) written = tag;
    for (unsigned i = 0; i < folderCount; ++i)
      if (&folders[i] != &folder && OnTheWay(path, folders[i].path)) {
        Unwatch(folders[i]);
        Arm(folders[i]);
      }
  });
  if (!whole) tags |= TagsAt(folder.path);
  return tags;
}

DWORD WINAPI WatchChanges(void*) {
  for (unsigned i = 0; i < folderCount; ++i) Arm(folders[i]);
  for (;;) {
    HANDLE wakers[kMaxFolders + 1] = {stopEvent};
    Folder* waking[kMaxFolders + 1] = {nullptr};
    DWORD count = 1;
    for (unsigned i = 0; i < folderCount; ++i)
      if (folders[i].handle != INVALID_HANDLE_VALUE) {
        wakers[count] = folders[i].overlapped.hEvent;
        waking[count++] = &folders[i];
      }
    const DWORD woken = WaitForMultipleObjects(count, wakers, FALSE, INFINITE) - WAIT_OBJECT_0;
    if (woken == 0 || woken >= count) break;
    Folder& folder = *waking[woken];
    LONG written = kNothingWritten;
    const LONG tags = TakeChanges(folder, written);
    Arm(folder);
    if (tags) {
      if (written != kNothingWritten) InterlockedExchange(&writtenTag, written);
      InterlockedOr(&changedTags, tags);
      PostMessageW(target, kFilesChangedMessage, 0, 0);
    }
  }
  for (unsigned i = 0; i < folderCount; ++i) {
    Unwatch(folders[i]);
    CloseHandle(folders[i].overlapped.hEvent);
  }
  return 0;
}

void StopThread() {
  if (!thread) return;
  SetEvent(stopEvent);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  CloseHandle(stopEvent);
  thread = nullptr;
  watchesChanged = true;
}

// Whether another program holds the watched file of this tag so that it
// cannot be read now.
bool HeldByAnother(unsigned tag) {
  for (unsigned i = 0; i < watchCount; ++i) {
    if (watches[i].tag != tag) continue;
    const HANDLE file = CreateFileW(watches[i].path.name, GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
      return GetLastError() == ERROR_SHARING_VIOLATION || GetLastError() == ERROR_LOCK_VIOLATION;
    CloseHandle(file);
  }
  return false;
}

// Pushes the changes that are due, and sets the timer for those still held.
void PushOrWait() {
  const ULONGLONG now = GetTickCount64();
  PushDueChanges(now);
  const int due = ChangesDueIn(now);
  if (due < 0)
    KillTimer(MainWindow(), kChangesDueTimer);
  else
    SetTimer(MainWindow(), kChangesDueTimer, static_cast<UINT>(due), nullptr);
}

}  // namespace

void WatchFile(std::span<const char> name, unsigned tag) {
  if (tag >= kMaxWatches || watchCount == kMaxWatches) return;
  Watch watch{};
  const std::size_t length = std::min<std::size_t>(
      static_cast<std::size_t>(std::find(name.begin(), name.end(), '\0') - name.begin()), kNameLength);
  wchar_t wide[kNameLength + 1] = {};
  const int made = MultiByteToWideChar(437, 0, name.data(), static_cast<int>(length), wide, kNameLength);
  // The changes come relative to the game folder: no ".\" before them.
  for (int at = 0; at < made; ++at) {
    const wchar_t c = wide[at] == L'/' ? L'\\' : wide[at];
    const bool separator = c == L'\\';
    const bool dot = c == L'.' && (at + 1 == made || wide[at + 1] == L'\\' || wide[at + 1] == L'/') &&
                     (watch.path.length == 0 || watch.path.name[watch.path.length - 1] == L'\\');
    if (dot || (separator && (watch.path.length == 0 || watch.path.name[watch.path.length - 1] == L'\\'))) continue;
    watch.path.name[watch.path.length++] = c;
  }
  if (watch.path.length == 0) return;
  watch.tag = tag;
  StopThread();  // the list changes only while no thread reads it
  watches[watchCount++] = watch;
  watchesChanged = true;
}

void StartWatching() {
  if (thread || !watchesChanged || watchCount == 0) return;
  watchesChanged = false;
  ListFolders();
  target = MainWindow();
  stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  thread = CreateThread(nullptr, 0, WatchChanges, nullptr, 0, nullptr);
}

void StopWatching() {
  StopThread();
  watchCount = 0;
  watchesChanged = false;
  if (MainWindow()) KillTimer(MainWindow(), kChangesDueTimer);
  InterlockedExchange(&changedTags, 0);
  InterlockedExchange(&writtenTag, kNothingWritten);
  ForgetHeldChanges();
}

void OnFilesChangedMessage() {
  // The thread sets the written tag before the tags; one taken before its
  // tags carries its own bit.
  const auto written = static_cast<std::uint8_t>(InterlockedExchange(&writtenTag, kNothingWritten));
  auto tags = static_cast<std::uint16_t>(InterlockedExchange(&changedTags, 0));
  if (written != kNothingWritten) tags = static_cast<std::uint16_t>(tags | 1u << written);
  // No close is told: each file changed may still be written.
  HoldChanges({tags, tags, written}, GetTickCount64());
  PushOrWait();
}

void AwaitFinishedFile(unsigned tag) {
  OnFilesChangedMessage();  // what the thread found, also before its message came
  const ULONGLONG since = GetTickCount64();
  while (!EscapeWaiting()) {
    const ULONGLONG now = GetTickCount64();
    int wait = WaitBeforeReading(tag, since, now);
    if (wait < 0 && !GaveUpWaiting(tag) && HeldByAnother(tag)) {
      if (now - since < kLongestHoldMilliseconds)
        wait = kHoldLookMilliseconds;
      else
        GiveUpWaiting(tag);
    }
    if (wait < 0) break;
    // The window's messages meanwhile: it is painted, and what the user does
    // waits in the input queue.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(wait), QS_ALLINPUT);
    for (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));  // for the message loop's own wait
        return;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    PushOrWait();
  }
  TellSaveRead(GaveUpWaiting(tag));
}

void OnChangesDueTimer() { PushOrWait(); }
