// Case-insensitive lookup of DOS names on a case-sensitive file system.
#include "platform/posix/dos_names.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kNameLimit = 64;  // DOS uses at most this much of a name

bool SameIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

struct Search {
  const char* component;
  char* match;
  std::size_t room;
  bool found;
};

// Keeps the exact spelling, else the first case-insensitive match by bytes.
bool Consider(const char* entryName, void* context) {
  Search& search = *static_cast<Search*>(context);
  const bool exact = std::strcmp(entryName, search.component) == 0;
  if (!exact && (!SameIgnoringCase(entryName, search.component) ||
                 (search.found && std::strcmp(entryName, search.match) >= 0)))
    return true;
  if (std::strlen(entryName) >= search.room) return true;
  std::strcpy(search.match, entryName);
  search.found = true;
  return !exact;
}

// Looks for component in directory; writes the spelling found into match.
bool FindEntry(const char* directory, const char* component, char* match, std::size_t room) {
  Search search{component, match, room, false};
  return ScanDirectory(directory, Consider, &search) && search.found;
}

}  // namespace

bool ExactHostPath(std::span<const char> name, char (&path)[kHostPathSize]) {
  std::size_t length = 0;
  const std::size_t limit = std::min(name.size(), kNameLimit);
  std::size_t i = 0;
  while (i < limit && name[i] != '\0') {
    if (name[i] == '\\' || name[i] == '/') {
      ++i;
      continue;
    }
    std::size_t componentEnd = i;
    while (componentEnd < limit && name[componentEnd] != '\0' && name[componentEnd] != '\\' &&
           name[componentEnd] != '/')
      ++componentEnd;
    const bool dot = componentEnd - i == 1 && name[i] == '.';
    if (!dot) {
      if (length + (componentEnd - i) + 2 > kHostPathSize) return false;
      if (length > 0) path[length++] = '/';
      std::memcpy(path + length, name.data() + i, componentEnd - i);
      length += componentEnd - i;
    }
    i = componentEnd;
  }
  if (length == 0) path[length++] = '.';
  path[length] = '\0';
  return true;
}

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
