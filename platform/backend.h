#pragma once
// What a backend implements: every function declared in this header is
// defined once in each build, by the backend linked in or, where a section
// says so, by the shared code in platform/shared/. A backend builds on the
// shared services it includes: the framebuffer that the drawing changes, and
// the one input queue.
//
// The rules every backend keeps:
// - Its event handlers only queue (platform/shared/input_queue.h). They may
//   run inside a wait (AwaitFinishedFile) in the middle of a viewer step;
//   what they hear of (a key, a click, a folder dropped, the window closed)
//   goes into the queue, and nothing of what the step reads or writes
//   changes under it.
// - A restart changes nothing until the viewer takes it: a handler notes the
//   game folder named (a drop, a folder chosen) and calls PushRestart;
//   EnterGraphics, as the viewer starts again, makes that folder the current
//   directory and drops the watches set before, and the viewer sets its
//   watches anew.
// - ESC, the window closed or a signal (passed on as ESC) ends a wait for a
//   save at once (EscapeWaiting).
#include <cstddef>
#include <cstdint>
#include <span>

#include "file_room.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/shared/framebuffer.h"
#include "platform/shared/input_queue.h"

// ---- The display and input (screen.h tells what the viewer asks of them) ----

void EnterGraphics();
void LeaveGraphics();
// Only in a backend that waits; the browser hands each event to
// ViewerHandle itself.
InputEvent ReadInput();
void TellReportStart(std::span<const char> name, ReportStart start);
void TellSaveFollowed(std::uint16_t slot);
void WatchFile(std::span<const char> name, unsigned tag);
void AwaitFinishedFile(unsigned tag);

// ---- The raster under the shared drawing: the array of colour indices
// (shared/array_raster.cpp) or, on DOS, the EGA planes ----
// The drawing clips, so a raster is only ever given pixels on the screen,
// and colours 0 to 15.

void RasterPixel(int x, int y, std::uint8_t colour);
// Pixels left to right, both included, of row y.
void RasterSpan(int y, int left, int right, std::uint8_t colour);
// The eight pixels from (x, y) on, x a multiple of 8: those of the set bits
// of bits (bit 7 leftmost) in colour, the others colour 0.
void RasterGlyphRow(int x, int y, std::uint8_t bits, std::uint8_t colour);
// Everything moves up by rows pixel rows; the rows freed at the bottom are
// colour 0.
void RasterScrollUp(int rows);
// Every pixel colour 0.
void RasterClear();

// ---- The system's files, under the file services every system shares
// (shared/file_services.cpp: the handles, a buffer per handle, the texts
// and numbers written), for the file of handle number slot ----

// What a system tells of a file it opened.
struct HostFileInfo {
  bool haveTime = false;
  // When it was last written, as the system keeps it: seconds after
  // 1970-01-01 00:00:00 UTC, or on DOS the local time of its FAT directory
  // entry, the date word and the time word (date << 16 | time).
  std::int64_t modified = 0;
};

// The regular file of a DOS name, for reading; false if there is none, or
// it is anything but a regular file (a folder, a FIFO, a device), which
// could block or never end. Nothing need be opened before the first read.
bool HostOpenRead(unsigned slot, std::span<const char> name, HostFileInfo& info);
// The file of a DOS name, created, or an existing one cut to length 0.
bool HostCreate(unsigned slot, std::span<const char> name, HostFileInfo& info);
// Up to count bytes of the file from offset on: how many came (fewer only
// at its end), -1 on an error.
std::int64_t HostRead(unsigned slot, std::int64_t offset, std::uint8_t* bytes, std::size_t count);
// Writes at the end of what was written: how many bytes went, -1 on an error.
std::int64_t HostWrite(unsigned slot, const std::uint8_t* bytes, std::size_t count);
void HostClose(unsigned slot);
// Why the last HostCreate failed, for the user: the system's words (UTF-8),
// or kLinkNotFollowed where the name was a symbolic link, which HostCreate
// never follows.
const char* WhyCreateFailed();
inline constexpr char kLinkNotFollowed[] = "a link, which is not followed";
// The first byte at or after offset that the file system stores (data), and
// where that stored run ends (dataEnd, kDataToTheEnd for the end of the file):
// the bytes between offset and data are a hole, zero without being stored.
// False where the system cannot tell, or nothing lies after offset.
bool HostFindData(unsigned slot, std::int64_t offset, std::int64_t& data, std::int64_t& dataEnd);
inline constexpr std::int64_t kDataToTheEnd = INT64_MAX;

// A moment as the local clock shows it.
struct LocalTime {
  int year, month, day, hour, minute, second;
};
// The local time of the instant that lies seconds after 1970-01-01 00:00:00
// UTC, with the daylight-saving rule in force at that instant, not today's;
// false if the system cannot tell. Not on DOS, whose stamps are local.
bool LocalTimeOf(std::int64_t seconds, LocalTime& local);

// The stamp of a file's HostFileInfo::modified; false, stamp untouched, if
// the local time is not known. Shared by the systems that count in seconds
// (shared/file_time_stamp.cpp: their local time fitted into the FAT range);
// DOS reads its FAT stamp as it stands.
bool FileTimeStamp(std::int64_t modified, StampRecord& stamp);

// ---- Folders and small whole files by their UTF-8 paths, on the systems
// with a window (Linux, Windows): for the game folder that the command line,
// a drop or a chooser names, and the one kept between runs. A call that can
// fail gives null when it did not, else the system's words for why (valid
// until the next such call) ----

// The room for a path, its NUL included: the longest that Windows takes.
inline constexpr std::size_t kFolderCapacity = 32768;

// Whether path names anything, and if so whether a folder (a link counts as
// what it leads to).
const char* LookAt(const char* path, bool& isFolder);
// Makes folder the current directory.
const char* EnterFolder(const char* folder);
// The current directory's absolute path; false when the system cannot tell
// it or it does not fit.
bool CurrentFolder(char (&folder)[kFolderCapacity]);

// Calls visit with the name of every entry of folder; stops early when visit
// returns false. False if the folder cannot be read.
using EntryVisitor = bool (*)(const char* name, void* context);
bool ScanDirectory(const char* folder, EntryVisitor visit, void* context);

// The bytes of the regular file at path, as many as fit bytes: how many came;
// -1 when there is no such file, or it cannot be read. Anything but a regular
// file (a FIFO, a device, a folder) is passed over unopened, so that nothing
// blocks or reads without end.
long ReadRegularFile(const char* path, std::span<char> bytes);
// The file at path replaced by bytes, always whole: written beside it and
// renamed over it, in its folder, which is made as needed. False, and the
// file as it was, when that failed.
bool ReplaceWholeFile(const char* path, std::span<const char> bytes);
