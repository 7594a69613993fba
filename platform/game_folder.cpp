#include "platform/game_folder.h"

#include <filesystem>

namespace {

constexpr const char* kSlotFolders[] = {"GAME_1", "GAME_2", "GAME_3", "GAME_4", "GAME_5",
                                        "GAME_6", "GAME_7", "GAME_8", "GAME_9", "GAME_10"};

// Drives, shares and both separators; else "/" alone.
constexpr bool kWindowsPaths = std::filesystem::path::preferred_separator == '\\';
constexpr char kSeparator = kWindowsPaths ? '\\' : '/';

// The most names a path is followed through; the rest of a longer one is
// too long for a folder anyway.
constexpr std::size_t kMaxNames = kFolderCapacity / 2;

template <typename Char>
bool IsSeparator(Char c) {
  return c == '/' || (kWindowsPaths && c == '\\');
}

// Equal but for the case of ASCII letters; expected is in upper case.
template <typename Char>
bool SameLetters(std::basic_string_view<Char> name, const char* expected) {
  std::size_t i = 0;
  for (; expected[i] != '\0'; ++i) {
    if (i == name.size()) return false;
    const Char c = name[i];
    if ((c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c) != expected[i]) return false;
  }
  return i == name.size();
}

// A path as what stands before its first name (a drive or a share, then a
// separator if the path starts from the top) and its names, "." and ".."
// resolved as far as the names tell.
template <typename Char>
struct Names {
  std::basic_string_view<Char> rootName;
  bool fromTop = false;
  std::basic_string_view<Char> names[kMaxNames];
  std::size_t count = 0;
};

template <typename Char>
bool Split(std::basic_string_view<Char> path, Names<Char>& split) {
  std::size_t at = 0;
  if (kWindowsPaths && path.size() >= 2 && path[1] == ':') {
    at = 2;  // a drive
  } else if (kWindowsPaths && path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
             !IsSeparator(path[2])) {
    at = 2;  // a share: two separators and the server's name
    while (at < path.size() && !IsSeparator(path[at])) ++at;
  }
  split.rootName = {path.data(), at};
  split.fromTop = at < path.size() && IsSeparator(path[at]);
  while (at < path.size()) {
    while (at < path.size() && IsSeparator(path[at])) ++at;
    std::size_t end = at;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::basic_string_view<Char> name(path.data() + at, end - at);
    at = end;
    if (name.empty() || (name.size() == 1 && name[0] == '.')) continue;
    const bool up = name.size() == 2 && name[0] == '.' && name[1] == '.';
    const bool belowAName = split.count > 0 && !(split.names[split.count - 1].size() == 2 &&
                                                  split.names[split.count - 1][0] == '.' &&
                                                  split.names[split.count - 1][1] == '.');
    if (up && belowAName) {
      --split.count;
    } else if (!(up && split.fromTop)) {  // the top has nothing above it
      if (split.count == kMaxNames) return false;
      split.names[split.count++] = name;
    }
  }
  return true;
}

// The path of what stands before the first name and count names, with the
// system's separators; "." for nothing at all.
template <typename Char>
bool Join(const Names<Char>& split, std::size_t count, Char (&folder)[kFolderCapacity]) {
  std::size_t length = 0;
  const auto put = [&](Char c) {
    if (length + 1 >= kFolderCapacity) return false;
    folder[length++] = c;
    return true;
  };
  bool fits = true;
  for (const Char c : split.rootName) fits = fits && put(IsSeparator(c) ? Char(kSeparator) : c);
  if (split.fromTop) fits = fits && put(Char(kSeparator));
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) fits = fits && put(Char(kSeparator));
    for (const Char c : split.names[i]) fits = fits && put(c);
  }
  if (length == 0) fits = fits && put(Char('.'));
  folder[length] = Char('\0');
  return fits;
}

template <typename Char>
bool IsSlotName(std::basic_string_view<Char> name) {
  for (const char* slot : kSlotFolders)
    if (SameLetters(name, slot)) return true;
  return false;
}

template <typename Char>
bool FolderOf(std::basic_string_view<Char> path, bool isFolder, Char (&folder)[kFolderCapacity]) {
  Names<Char> split;
  if (!Split(path, split)) return false;
  std::size_t count = split.count;
  if (isFolder) {
    if (count > 0 && IsSlotName(split.names[count - 1])) --count;
  } else {
    if (count < 2 || !SameLetters(split.names[count - 1], "TALMERK.DAT") ||
        !IsSlotName(split.names[count - 2]))
      return false;
    count -= 2;
  }
  return Join(split, count, folder);
}

}  // namespace

bool IsSlotFolderName(std::string_view name) { return IsSlotName(name); }
bool IsSlotFolderName(std::wstring_view name) { return IsSlotName(name); }

bool GameFolderOf(std::string_view path, bool isFolder, char (&folder)[kFolderCapacity]) {
  return FolderOf(path, isFolder, folder);
}

bool GameFolderOf(std::wstring_view path, bool isFolder, wchar_t (&folder)[kFolderCapacity]) {
  return FolderOf(path, isFolder, folder);
}
