// How a DOS name becomes a host path, and which spelling of it wins: the
// rules alone, without looking at any file system.
#include <algorithm>
#include <cstring>

#include "platform/posix/dos_names.h"

// Folds ASCII letters to upper case byte by byte, so other bytes must match exactly.
// BetterSpelling builds on this and takes one directory entry at a time, with the best so far
// handed back in, so the order of entries does not change the winner. ExactHostPath stands apart
// and only rewrites the name.
bool SameIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

bool BetterSpelling(const char* candidate, const char* wanted, const char* best, bool haveBest) {
  if (!SameIgnoringCase(candidate, wanted)) return false;
  if (!haveBest) return true;
  // An exact match already held is final. Otherwise, for SAVE, "Save" beats "save", since 'a'
  // sorts below... no: 'S' sorts before 's'.
  if (std::strcmp(best, wanted) == 0) return false;
  return std::strcmp(candidate, wanted) == 0 || std::strcmp(candidate, best) < 0;
}

bool ExactHostPath(std::span<const char> name, char (&path)[kHostPathSize]) {
  std::size_t length = 0;
  const std::size_t limit = std::min(name.size(), kDosNameLimit);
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
      // The 2 leaves room for a slash and the closing NUL.
      if (length + (componentEnd - i) + 2 > kHostPathSize) return false;
      if (length > 0) path[length++] = '/';
      std::memcpy(path + length, name.data() + i, componentEnd - i);
      length += componentEnd - i;
    }
    i = componentEnd;
  }
  // An empty name, or one of only separators and dots, means the current directory.
  if (length == 0) path[length++] = '.';
  path[length] = '\0';
  return true;
}
