// The files of the DOS-style file services on DOS itself: INT 21h handles,
// names as DOS takes them, and the FAT time stamps DOS keeps, which are in
// local time already. A file opened for reading gets its DOS handle at its
// first read: the slot list only stamps its files, and a stamp needs no
// handle, only the directory entry.
#include "platform/dos/dos.h"
#include "platform/backend.h"

namespace {

constexpr std::uint16_t kClosed = 0xFFFF;

struct HostFile {
  std::uint16_t handle;      // DOS's; kClosed before the first read
  bool unreadable;           // the first read could not open it as a file
  bool writing;              // created: HostWrite's
  std::uint32_t position;    // where DOS's file pointer stands
  dos::DosName name;         // reading: opened at the first read
};

HostFile hostFiles[kMaxFiles];

// Reads between two looks at the keyboard: 4 KB, some 290 records.
constexpr unsigned kReadsPerKeyLook = 8;
unsigned readsSinceKeyLook;

// The entry's time as HostFileInfo holds it on DOS.
std::int64_t Modified(std::uint16_t date, std::uint16_t time) { return std::int64_t{date} << 16 | time; }

// The first read opens the file, and checks that DOS opened a file, not a
// device that happens to bear its name (CON would wait for the keyboard).
bool OpenForReading(HostFile& file) {
  if (file.handle != kClosed) return true;
  if (file.unreadable) return false;
  dos::Registers r{0x3D40, 0, 0, dos::Offset(file.name)};  // read only, others may read and write
  if (dos::System(r)) {
    const std::uint16_t handle = r.ax;
    r = {0x4400, handle, 0, 0};  // the handle's device information
    if (dos::System(r) && !(r.dx & 0x80)) {
      file.handle = handle;
      file.position = 0;
      return true;
    }
    r = {0x3E00, handle, 0, 0};
    dos::System(r);
  }
  file.unreadable = true;
  return false;
}

}  // namespace

void dos::CopyName(std::span<const char> name, DosName& to) {
  std::size_t length = 0;
  while (length < name.size() && length < sizeof to - 1 && name[length] != '\0') {
    to[length] = name[length];
    ++length;
  }
  to[length] = '\0';
}

bool dos::FindFile(const DosName& name, DirectoryEntry& entry) {
  // The search's disk transfer area: reserved bytes, attributes, time, date,
  // size, name.
  static std::uint8_t found[43];
  Registers r{0x1A00, 0, 0, Offset(found)};
  System(r);
  r = {0x4E00, 0, 0x07, Offset(name)};  // read-only, hidden and system files too
  if (!System(r)) return false;
  entry.attributes = found[21];
  entry.time = static_cast<std::uint16_t>(found[22] | found[23] << 8);
  entry.date = static_cast<std::uint16_t>(found[24] | found[25] << 8);
  entry.size = found[26] | found[27] << 8 | static_cast<std::uint32_t>(found[28] | found[29] << 8) << 16;
  return true;
}

bool HostOpenRead(unsigned slot, std::span<const char> name, HostFileInfo& info) {
  HostFile& file = hostFiles[slot];
  dos::CopyName(name, file.name);
  dos::DirectoryEntry entry;
  if (!dos::FindFile(file.name, entry)) return false;
  file.handle = kClosed;
  file.unreadable = false;
  file.writing = false;
  info = {true, Modified(entry.date, entry.time)};
  return true;
}

bool HostCreate(unsigned slot, std::span<const char> name, HostFileInfo& info) {
  HostFile& file = hostFiles[slot];
  dos::CopyName(name, file.name);
  // Not every DOS refuses to cut a read-only file (DOSBox's FAT disks do
  // not): its attribute is looked at first.
  dos::Registers r{0x4300, 0, 0, dos::Offset(file.name)};
  if (dos::System(r) && (r.cx & 0x01)) return false;
  r = {0x3C00, 0, 0, dos::Offset(file.name)};  // no attributes: a plain file
  if (!dos::System(r)) return false;
  file.handle = r.ax;
  file.position = 0;
  file.writing = true;
  r = {0x5700, file.handle, 0, 0};
  if (dos::System(r)) info = {true, Modified(r.dx, r.cx)};
  return true;
}

std::int64_t HostRead(unsigned slot, std::int64_t offset, std::uint8_t* bytes, std::size_t count) {
  HostFile& file = hostFiles[slot];
  if (++readsSinceKeyLook == kReadsPerKeyLook) {
    readsSinceKeyLook = 0;
    dos::TakeTypedKeys();
  }
  if (!OpenForReading(file)) return -1;
  if (offset != file.position) {
    const auto to = static_cast<std::uint32_t>(offset);
    dos::Registers r{0x4200, file.handle, static_cast<std::uint16_t>(to >> 16), static_cast<std::uint16_t>(to)};
    if (!dos::System(r)) return -1;
    file.position = to;
  }
  dos::Registers r{0x3F00, file.handle, static_cast<std::uint16_t>(count), dos::Offset(bytes)};
  if (!dos::System(r)) return -1;
  file.position += r.ax;
  return r.ax;
}

std::int64_t HostWrite(unsigned slot, const std::uint8_t* bytes, std::size_t count) {
  // Never a count of 0, which would cut the file there.
  dos::Registers r{0x4000, hostFiles[slot].handle, static_cast<std::uint16_t>(count), dos::Offset(bytes)};
  if (count == 0 || !dos::System(r)) return -1;
  return r.ax;
}

void HostClose(unsigned slot) {
  HostFile& file = hostFiles[slot];
  if (file.handle == kClosed) return;
  dos::Registers r{0x3E00, file.handle, 0, 0};
  dos::System(r);
  file.handle = kClosed;
}

void dos::EmptyFilesBeingWritten() {
  for (const HostFile& file : hostFiles) {
    if (file.handle == kClosed || !file.writing) continue;
    dos::Registers r{0x4200, file.handle, 0, 0};  // to the start, where a write of nothing cuts it
    if (dos::System(r)) {
      r = {0x4000, file.handle, 0, 0};
      dos::System(r);
    }
  }
}

// FAT keeps no holes.
bool HostFindData(unsigned, std::int64_t, std::int64_t&, std::int64_t&) { return false; }

bool FileExists(std::span<const char> name) {
  dos::DosName path;
  dos::CopyName(name, path);
  dos::Registers r{0x4300, 0, 0, dos::Offset(path)};  // the entry's attributes: any entry, a folder too
  return dos::System(r);
}

// The stamp as the FAT holds it, nothing corrected: a damaged one may give
// month 0 or 13 to 15.
bool FileTimeStamp(std::int64_t modified, StampRecord& stamp) {
  const auto date = static_cast<std::uint16_t>(modified >> 16), time = static_cast<std::uint16_t>(modified);
  stamp = {static_cast<std::uint8_t>((date >> 9) + 80), static_cast<std::uint8_t>(date >> 5 & 15),
           static_cast<std::uint8_t>(date & 31),        static_cast<std::uint8_t>(time >> 11),
           static_cast<std::uint8_t>(time >> 5 & 63),   static_cast<std::uint8_t>(time & 31)};
  return true;
}
