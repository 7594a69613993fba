// Case-insensitive lookup of DOS names on a case-sensitive file system.
#include "platform/posix/dos_names.h"

#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <cstring>

namespace {

// What the last scans of a few directories found, so that a crowded folder
// is read once and not on every lookup. An entry holds while the directory's
// device, inode and modification time are unchanged: creating, renaming or
// removing an entry changes the time, unless the file system's clock has not
// stepped since the scan.
constexpr int kCachedDirectories = 16;
constexpr int kWantedNames = 16;       // per directory: names asked, with their matches
constexpr int kPoolNames = 64;         // per directory: every short entry, when all fit
constexpr std::size_t kShortName = 12;  // a DOS name: eight, a dot and three

struct WantedName {
  char name[kDosNameLimit + 1];  // as asked
  char match[kDosNameLimit + 1];
  bool found;
};

struct CachedDirectory {
  char path[kHostPathSize];  // empty: a free place
  dev_t device;
  ino_t inode;
  struct timespec modified;
  std::uint32_t lastUse;
  WantedName wanted[kWantedNames];
  int wantedCount;
  char pool[kPoolNames][kShortName + 1];
  int poolCount;
  bool poolComplete;  // every entry of kShortName characters or fewer is in the pool
};

CachedDirectory cache[kCachedDirectories];
std::uint32_t useClock;

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Remember(const char* entryName, void* context) {
  CachedDirectory& directory = *static_cast<CachedDirectory*>(context);
  const std::size_t length = std::strlen(entryName);
  if (length <= kShortName) {
    if (directory.poolCount < kPoolNames)
      std::memcpy(directory.pool[directory.poolCount++], entryName, length + 1);
    else
      directory.poolComplete = false;
  }
  if (length > kDosNameLimit) return true;
  for (int i = 0; i < directory.wantedCount; ++i) {
    WantedName& wanted = directory.wanted[i];
    if (!BetterSpelling(entryName, wanted.name, wanted.match, wanted.found)) continue;
    std::memcpy(wanted.match, entryName, length + 1);
    wanted.found = true;
  }
  return true;
}

// The coarsest step of the file systems' clocks: FAT's two seconds. exFAT
// and many network shares step in whole seconds.
constexpr time_t kCoarsestFileClock = 2;

// One pass over the directory resolves every name asked of it so far.
bool Rescan(CachedDirectory& directory) {
  directory.poolCount = 0;
  directory.poolComplete = true;
  for (int i = 0; i < directory.wantedCount; ++i) directory.wanted[i].found = false;
  struct timespec scanned{};
  const bool clocked = clock_gettime(CLOCK_REALTIME, &scanned) == 0;
  if (!ScanDirectory(directory.path, Remember, &directory)) return false;
  // A change later than the scan leaves the directory's time as it is while
  // its clock is still in the step the scan began in: a time that recent
  // proves nothing, and the next lookup scans again. Without the clock no
  // scan is trusted.
  const struct timespec& modified = directory.modified;
  const time_t trustedBefore = scanned.tv_sec - kCoarsestFileClock;
  if (!clocked || !(modified.tv_sec < trustedBefore ||
                    (modified.tv_sec == trustedBefore && modified.tv_nsec < scanned.tv_nsec)))
    directory.modified = {};
  return true;
}

CachedDirectory& PlaceFor(const char* path, const struct stat& status) {
  // The same path may name another directory now: a game folder left and
  // come back to keeps its place.
  CachedDirectory* place = &cache[0];
  for (CachedDirectory& directory : cache) {
    if (std::strcmp(directory.path, path) == 0 && directory.device == status.st_dev &&
        directory.inode == status.st_ino) {
      place = &directory;
      break;
    }
    if (directory.lastUse < place->lastUse) place = &directory;
  }
  if (std::strcmp(place->path, path) != 0 || place->device != status.st_dev || place->inode != status.st_ino) {
    std::strcpy(place->path, path);
    place->wantedCount = 0;
    place->poolCount = 0;
    place->poolComplete = false;
    place->modified = {};
  }
  place->device = status.st_dev;
  place->inode = status.st_ino;
  place->lastUse = ++useClock;
  return *place;
}

// Looks for component in directory; writes the spelling found into match.
bool FindEntry(const char* directoryPath, const char* component, char* match, std::size_t room) {
  const std::size_t length = std::strlen(component);
  if (length > kDosNameLimit || length >= room) return false;
  struct stat status;
  if (stat(directoryPath, &status) != 0) return false;
  CachedDirectory& directory = PlaceFor(directoryPath, status);
  const bool current = directory.modified.tv_sec != 0 && SameTime(directory.modified, status.st_mtim);
  directory.modified = status.st_mtim;

  WantedName* wanted = nullptr;
  for (int i = 0; i < directory.wantedCount; ++i)
    if (std::strcmp(directory.wanted[i].name, component) == 0) wanted = &directory.wanted[i];
  if (current && !wanted && directory.poolComplete && length <= kShortName) {
    // All short entries are known: the answer is among them or nowhere.
    bool found = false;
    for (int i = 0; i < directory.poolCount; ++i)
      if (BetterSpelling(directory.pool[i], component, match, found)) {
        std::strcpy(match, directory.pool[i]);
        found = true;
      }
    return found;
  }
  // Its answer is known from an earlier scan while the directory is unchanged.
  bool known = false;
  if (!wanted) {
    if (directory.wantedCount == kWantedNames) {
      std::memmove(&directory.wanted[0], &directory.wanted[1], sizeof directory.wanted[0] * (kWantedNames - 1));
      --directory.wantedCount;
    }
    wanted = &directory.wanted[directory.wantedCount++];
    std::memcpy(wanted->name, component, length + 1);
    wanted->found = false;
  } else {
    known = current;
  }
  if (!known && !Rescan(directory)) {
    directory.path[0] = '\0';
    return false;
  }
  if (wanted->found) std::strcpy(match, wanted->match);
  return wanted->found;
}
}  // namespace

bool FindHostPath(const char (&exact)[kHostPathSize], char (&found)[kHostPathSize], bool keepMissingLast) {
  std::size_t length = 0;
  const char* component = exact;
  for (;;) {
    const char* slash = std::strchr(component, '/');
    const std::size_t size = slash ? static_cast<std::size_t>(slash - component) : std::strlen(component);
    char wanted[kHostPathSize];
    std::memcpy(wanted, component, size);
    wanted[size] = '\0';

    found[length] = '\0';
    const char* directory = length == 0 ? "." : found;
    const std::size_t prefix = length == 0 ? 0 : length + 1;
    char match[kHostPathSize];
    if (std::strcmp(wanted, "..") == 0) {
      std::strcpy(match, wanted);
    } else if (!FindEntry(directory, wanted, match, kHostPathSize - prefix)) {
      if (slash || !keepMissingLast) return false;
      std::strcpy(match, wanted);
    }
    if (length > 0) found[length++] = '/';
    std::strcpy(found + length, match);
    length += std::strlen(match);
    if (!slash) return true;
    component = slash + 1;
  }
}
