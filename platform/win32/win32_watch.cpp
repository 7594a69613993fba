// The live update: a thread waits on the changes under the game folder and
// posts a message to the window; a burst of changes becomes one event about
// 200 ms after the last of them.
#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "platform/backend.h"
#include "platform/win32/win32_backend.h"

namespace {

constexpr UINT_PTR kDebounceTimer = 1;
constexpr UINT kDebounceMilliseconds = 200;
constexpr std::size_t kNameLength = 64;
constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
                           FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_CREATION;

struct Watch {
  wchar_t name[kNameLength + 1];  // relative to the game folder, backslashes
  int length;
  unsigned tag;
};

SRWLOCK lock = SRWLOCK_INIT;
Watch watches[16];
unsigned watchCount;

HANDLE thread;
HANDLE stopEvent;
HWND target;
volatile LONG changedTags;  // bits the window has not taken yet

// What a change of the entry of this name means: the bits of the watched
// files that it is, or that lie inside it.
LONG TagsOf(const wchar_t* name, int length) {
  LONG tags = 0;
  AcquireSRWLockShared(&lock);
  for (unsigned i = 0; i < watchCount; ++i) {
    const Watch& watch = watches[i];
    const bool inside = length < watch.length && watch.name[length] == L'\\';
    if ((length == watch.length || inside) &&
        CompareStringOrdinal(name, length, watch.name, length, TRUE) == CSTR_EQUAL)
      tags |= 1L << watch.tag;
  }
  ReleaseSRWLockShared(&lock);
  return tags;
}

LONG AllTags() {
  LONG tags = 0;
  AcquireSRWLockShared(&lock);
  for (unsigned i = 0; i < watchCount; ++i) tags |= 1L << watches[i].tag;
  ReleaseSRWLockShared(&lock);
  return tags;
}

DWORD WINAPI WatchChanges(void* directoryHandle) {
  const HANDLE directory = directoryHandle;
  alignas(DWORD) static std::uint8_t changes[32768];
  OVERLAPPED overlapped{};
  overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HANDLE wakers[] = {overlapped.hEvent, stopEvent};
  for (;;) {
    ResetEvent(overlapped.hEvent);
    if (!ReadDirectoryChangesW(directory, changes, sizeof changes, TRUE, kChanges, nullptr, &overlapped, nullptr))
      break;  // no watch: keys go on working
    DWORD bytes = 0;
    if (WaitForMultipleObjects(2, wakers, FALSE, INFINITE) != WAIT_OBJECT_0) {
      CancelIoEx(directory, &overlapped);
      GetOverlappedResult(directory, &overlapped, &bytes, TRUE);
      break;
    }
    if (!GetOverlappedResult(directory, &overlapped, &bytes, FALSE)) break;
    // No bytes: more changed than the buffer could tell. Any file may have.
    LONG tags = bytes == 0 ? AllTags() : 0;
    for (DWORD at = 0; bytes > 0;) {
      const auto* change = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(changes + at);
      tags |= TagsOf(change->FileName, static_cast<int>(change->FileNameLength / sizeof(wchar_t)));
      if (change->NextEntryOffset == 0) break;
      at += change->NextEntryOffset;
    }
    if (tags) {
      InterlockedOr(&changedTags, tags);
      PostMessageW(target, kFilesChangedMessage, 0, 0);
    }
  }
  CloseHandle(overlapped.hEvent);
  CloseHandle(directory);
  return 0;
}

void StartThread() {
  const HANDLE directory =
      CreateFileW(L".", FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (directory == INVALID_HANDLE_VALUE) return;
  target = MainWindow();
  stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  thread = CreateThread(nullptr, 0, WatchChanges, directory, 0, nullptr);
  if (!thread) CloseHandle(directory);
}

}  // namespace

void WatchFile(std::span<const char> name, unsigned tag) {
  if (tag >= 16 || !MainWindow()) return;
  Watch watch{};
  const std::size_t length = std::min<std::size_t>(
      static_cast<std::size_t>(std::find(name.begin(), name.end(), '\0') - name.begin()), kNameLength);
  watch.length = MultiByteToWideChar(437, 0, name.data(), static_cast<int>(length), watch.name, kNameLength);
  watch.tag = tag;
  for (int i = 0; i < watch.length; ++i)
    if (watch.name[i] == L'/') watch.name[i] = L'\\';
  // The changes come relative to the game folder: no ".\" before them.
  int skip = 0;
  while (skip < watch.length && (watch.name[skip] == L'\\' ||
                                 (watch.name[skip] == L'.' && (skip + 1 == watch.length || watch.name[skip + 1] == L'\\'))))
    ++skip;
  std::copy(watch.name + skip, watch.name + watch.length + 1, watch.name);
  watch.length -= skip;
  if (watch.length <= 0) return;
  AcquireSRWLockExclusive(&lock);
  if (watchCount < 16) watches[watchCount++] = watch;
  ReleaseSRWLockExclusive(&lock);
  if (!thread) StartThread();
}

void StopWatching() {
  if (thread) {
    SetEvent(stopEvent);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(stopEvent);
    thread = nullptr;
  }
  watchCount = 0;
  if (MainWindow()) KillTimer(MainWindow(), kDebounceTimer);
  InterlockedExchange(&changedTags, 0);
}

void OnFilesChangedMessage() {
  // Each change starts the wait again: the event comes after the last one.
  SetTimer(MainWindow(), kDebounceTimer, kDebounceMilliseconds, nullptr);
}

void OnDebounceTimer() {
  KillTimer(MainWindow(), kDebounceTimer);
  const LONG tags = InterlockedExchange(&changedTags, 0);
  if (tags) PushFilesChanged(static_cast<std::uint16_t>(tags));
}
