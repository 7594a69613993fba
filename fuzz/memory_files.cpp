// The files of the DOS-style file services in memory: a table of folders and
// files under the current folder, for the fuzzer. Only what file_backend.h
// asks of a system is here; handles, buffers, writes, stamps and holes are
// the shared services' own.
#include "fuzz/memory_files.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/backend.h"
#include "platform/posix/dos_names.h"

namespace {

constexpr int kMaxEntries = 64;
constexpr int kCurrentFolder = -1;
constexpr int kNothing = -2;

struct Entry {
  int parent;  // kCurrentFolder or a folder's entry
  bool folder;
  char name[kHostPathSize];
  std::int64_t modified;
  std::vector<std::uint8_t> stored;  // kept between inputs, so that no input allocates
  std::size_t holeAt;
  std::int64_t holeLength;

  std::int64_t Size() const { return static_cast<std::int64_t>(stored.size()) + holeLength; }
};

struct OpenEntry {
  int entry = kNothing;
  bool writing = false;
};

Entry entries[kMaxEntries];
int entryCount;
std::int64_t createdAt;
std::size_t room;
OpenEntry open[kMaxFiles];

bool IsFolder(int entry) { return entry == kCurrentFolder || (entry >= 0 && entries[entry].folder); }

// The entry of a folder that a name finds: with ignoringCase as a DOS name
// finds it, else only the entry of exactly that name.
int Child(int folder, const char* name, bool ignoringCase) {
  if (std::strcmp(name, "..") == 0) return folder == kCurrentFolder ? kNothing : entries[folder].parent;
  int best = kNothing;
  for (int i = 0; i < entryCount; ++i) {
    if (entries[i].parent != folder) continue;
    if (!ignoringCase) {
      if (std::strcmp(entries[i].name, name) == 0) return i;
    } else if (BetterSpelling(entries[i].name, name, best == kNothing ? "" : entries[best].name, best != kNothing)) {
      best = i;
    }
  }
  return best;
}

// The entry a host path names, or kNothing. Where only the last component
// is missing, folder is the folder it would be in and last its spelling.
int Lookup(char (&path)[kHostPathSize], bool ignoringCase, int& folder, const char*& last) {
  folder = kNothing;
  if (std::strcmp(path, ".") == 0) return kCurrentFolder;
  int at = kCurrentFolder;
  for (char* component = path;;) {
    char* const slash = std::strchr(component, '/');
    if (slash) *slash = '\0';
    const int found = Child(at, component, ignoringCase);
    if (!slash) {
      folder = at;
      last = component;
      return found;
    }
    if (!IsFolder(found)) return kNothing;
    at = found;
    component = slash + 1;
  }
}

int Lookup(std::span<const char> name) {
  char path[kHostPathSize];
  int folder;
  const char* last;
  return ExactHostPath(name, path) ? Lookup(path, true, folder, last) : kNothing;
}

int NewEntry(int parent, const char* name, bool folder) {
  if (entryCount == kMaxEntries) return kNothing;
  Entry& entry = entries[entryCount];
  entry.parent = parent;
  entry.folder = folder;
  std::strcpy(entry.name, name);
  entry.modified = createdAt;
  entry.stored.clear();
  entry.holeAt = 0;
  entry.holeLength = 0;
  return entryCount++;
}

int Add(const char* path, bool folder) {
  char copy[kHostPathSize];
  int parent;
  const char* last;
  if (std::strlen(path) >= kHostPathSize) return kNothing;
  std::strcpy(copy, path);
  if (Lookup(copy, false, parent, last) != kNothing || parent == kNothing) return kNothing;
  return NewEntry(parent, last, folder);
}

}  // namespace

void ClearMemoryFiles(std::int64_t time) {
  entryCount = 0;
  createdAt = time;
  room = std::numeric_limits<std::size_t>::max();
}

bool AddMemoryFolder(const char* path) { return Add(path, true) != kNothing; }

bool AddMemoryFile(const char* path, std::span<const std::uint8_t> bytes, std::int64_t modified, std::size_t holeAt,
                   std::int64_t holeLength) {
  const int added = Add(path, false);
  if (added == kNothing) return false;
  Entry& entry = entries[added];
  entry.stored.assign(bytes.begin(), bytes.end());
  entry.modified = modified;
  entry.holeAt = std::min(holeAt, bytes.size());
  entry.holeLength = std::max<std::int64_t>(holeLength, 0);
  return true;
}

void LimitMemoryDisk(std::size_t bytes) { room = bytes; }

std::span<const std::uint8_t> MemoryFileBytes(const char* name) {
  const int entry = Lookup(std::span(name, std::strlen(name) + 1));
  if (entry < 0 || entries[entry].folder) return {};
  return entries[entry].stored;
}

unsigned MemoryFilesOpen(bool forWriting) {
  return static_cast<unsigned>(std::count_if(std::begin(open), std::end(open), [&](const OpenEntry& file) {
    return file.entry != kNothing && file.writing == forWriting;
  }));
}

bool HostOpenRead(unsigned slot, std::span<const char> name, HostFileInfo& info) {
  const int entry = Lookup(name);
  if (entry < 0 || entries[entry].folder) return false;
  open[slot] = {entry, false};
  info = {true, entries[entry].modified};
  return true;
}

bool HostCreate(unsigned slot, std::span<const char> name, HostFileInfo& info) {
  char path[kHostPathSize];
  int folder;
  const char* last;
  if (!ExactHostPath(name, path)) return false;
  int entry = Lookup(path, true, folder, last);
  // A missing name is created as it is spelled.
  if (entry == kNothing && folder != kNothing) entry = NewEntry(folder, last, false);
  if (entry == kNothing || IsFolder(entry)) return false;
  Entry& file = entries[entry];
  file.stored.clear();
  file.holeAt = 0;
  file.holeLength = 0;
  file.modified = createdAt;
  open[slot] = {entry, true};
  info = {true, createdAt};
  return true;
}

std::int64_t HostRead(unsigned slot, std::int64_t offset, std::uint8_t* bytes, std::size_t count) {
  const Entry& file = entries[open[slot].entry];
  const auto holeAt = static_cast<std::int64_t>(file.holeAt);
  const std::int64_t holeEnd = holeAt + file.holeLength;
  const std::int64_t end = std::min(file.Size(), offset + static_cast<std::int64_t>(count));
  for (std::int64_t at = offset; at < end;) {
    std::uint8_t* const into = bytes + (at - offset);
    const std::int64_t part = std::min(end, at < holeAt ? holeAt : at < holeEnd ? holeEnd : end) - at;
    if (at >= holeAt && at < holeEnd)
      std::memset(into, 0, static_cast<std::size_t>(part));
    else
      std::memcpy(into, file.stored.data() + (at < holeAt ? at : at - file.holeLength), static_cast<std::size_t>(part));
    at += part;
  }
  return std::max<std::int64_t>(end - offset, 0);
}

std::int64_t HostWrite(unsigned slot, const std::uint8_t* bytes, std::size_t count) {
  if (room == 0) return -1;
  const std::size_t written = std::min(count, room);
  room -= written;
  std::vector<std::uint8_t>& stored = entries[open[slot].entry].stored;
  stored.insert(stored.end(), bytes, bytes + written);
  return static_cast<std::int64_t>(written);
}

void HostClose(unsigned slot) { open[slot] = {}; }

// As Linux answers for a file with a hole: the data around it run to the
// hole or to the end, a hole at the end runs to the end.
bool HostFindData(unsigned slot, std::int64_t offset, std::int64_t& data, std::int64_t& dataEnd) {
  const Entry& file = entries[open[slot].entry];
  const std::int64_t size = file.Size();
  if (offset >= size) return false;
  const auto holeAt = static_cast<std::int64_t>(file.holeAt);
  const std::int64_t holeEnd = holeAt + file.holeLength;
  if (file.holeLength == 0) {
    data = offset;
    dataEnd = kDataToTheEnd;
  } else if (offset < holeAt) {
    data = offset;
    dataEnd = holeAt;
  } else if (offset < holeEnd) {
    data = holeEnd;
    dataEnd = holeEnd < size ? size : kDataToTheEnd;
  } else {
    data = offset;
    dataEnd = size;
  }
  return true;
}

bool FileExists(std::span<const char> name) { return Lookup(name) != kNothing; }
