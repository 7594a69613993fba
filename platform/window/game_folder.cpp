#include "platform/window/game_folder.h"

#include "platform/window/fixed_text.h"
#include "platform/backend.h"

namespace {

constexpr const char* kSlotFolders[] = {"GAME_1", "GAME_2", "GAME_3", "GAME_4", "GAME_5",
                                        "GAME_6", "GAME_7", "GAME_8", "GAME_9", "GAME_10"};

// Drives, shares and both separators; else "/" alone.
constexpr bool kWindowsPaths = kPathSeparator == '\\';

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

template <typename Char>
bool IsSlotName(std::basic_string_view<Char> name) {
  for (const char* slot : kSlotFolders)
    if (SameLetters(name, slot)) return true;
  return false;
}

// The length of what stands before a path's first separator or name: a drive
// or a share (two separators and the server's name).
template <typename Char>
std::size_t RootNameLength(std::basic_string_view<Char> path) {
  if (!kWindowsPaths) return 0;
  if (path.size() >= 2 && path[1] == ':') return 2;
  if (path.size() <= 2 || !IsSeparator(path[0]) || !IsSeparator(path[1]) || IsSeparator(path[2])) return 0;
  std::size_t at = 2;
  while (at < path.size() && !IsSeparator(path[at])) ++at;
  return at;
}

template <typename Char>
bool FromTop(std::basic_string_view<Char> path) {
  const std::size_t root = RootNameLength(path);
  return root < path.size() && IsSeparator(path[root]);
}

// A path written name by name into the caller's room, with the system's
// separators; names after top can be taken back.
template <typename Char>
struct PathWriter {
  Char (&out)[kFolderCapacity];
  std::size_t length = 0;
  std::size_t top = 0;
  bool fits = true;

  void Put(Char c) {
    if (length + 1 < kFolderCapacity)
      out[length++] = IsSeparator(c) ? Char(kPathSeparator) : c;
    else
      fits = false;
  }
  bool HasNames() const { return length > top; }
  std::size_t LastNameAt() const {
    std::size_t at = length;
    while (at > top && !IsSeparator(out[at - 1])) --at;
    return at;
  }
  std::basic_string_view<Char> LastName() const { return {out + LastNameAt(), length - LastNameAt()}; }
  // The last name taken away, with the separator before it.
  void DropLastName() {
    length = LastNameAt();
    if (length > top) --length;
  }
  void AddName(std::basic_string_view<Char> name) {
    if (HasNames()) Put(Char(kPathSeparator));
    for (const Char c : name) Put(c);
  }
};

template <typename Char>
bool IsUp(std::basic_string_view<Char> name) {
  return name.size() == 2 && name[0] == '.' && name[1] == '.';
}

template <typename Char>
bool FolderOf(std::basic_string_view<Char> path, bool isFolder, Char (&folder)[kFolderCapacity]) {
  PathWriter<Char> out{folder};
  const std::size_t root = RootNameLength(path);
  for (std::size_t i = 0; i < root; ++i) out.Put(path[i]);
  const bool fromTop = FromTop(path);
  if (fromTop) out.Put(Char(kPathSeparator));
  out.top = out.length;
  // The names, "." and ".." resolved as far as they tell.
  for (std::size_t at = root; at < path.size();) {
    while (at < path.size() && IsSeparator(path[at])) ++at;
    std::size_t end = at;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::basic_string_view<Char> name(path.data() + at, end - at);
    at = end;
    if (name.empty() || (name.size() == 1 && name[0] == '.')) continue;
    if (!IsUp(name))
      out.AddName(name);
    else if (out.HasNames() && !IsUp(out.LastName()))
      out.DropLastName();
    else if (!fromTop)  // the top has nothing above it
      out.AddName(name);
  }
  if (isFolder) {
    if (out.HasNames() && IsSlotName(out.LastName())) out.DropLastName();
  } else {
    if (!out.HasNames() || !SameLetters(out.LastName(), "TALMERK.DAT")) return false;
    out.DropLastName();
    if (!out.HasNames() || !IsSlotName(out.LastName())) return false;
    out.DropLastName();
  }
  if (out.length == 0) out.Put(Char('.'));
  folder[out.length] = Char('\0');
  return out.fits;
}

// Whether folder holds an entry of that name that is a folder.
bool HoldsFolder(const char* folder, std::string_view name) {
  FixedText<char, kFolderCapacity> path;
  path << folder;
  if (path.length > 0 && !IsSeparator(path.text[path.length - 1])) path << kPathSeparator;
  path << name;
  bool isFolder = false;
  return !path.cut && !LookAt(path.text, isFolder) && isFolder;
}

struct SlotFolderSearch {
  const char* folder;
  bool found;
};

bool FindSlotFolder(const char* name, void* context) {
  auto& search = *static_cast<SlotFolderSearch*>(context);
  search.found = IsSlotName(std::string_view(name)) && HoldsFolder(search.folder, name);
  return !search.found;
}

}  // namespace

bool GameFolderOf(std::string_view path, bool isFolder, char (&folder)[kFolderCapacity]) {
  return FolderOf(path, isFolder, folder);
}

bool GameFolderOf(std::wstring_view path, bool isFolder, wchar_t (&folder)[kFolderCapacity]) {
  return FolderOf(path, isFolder, folder);
}

bool GameFolderNamedBy(const char* named, char (&folder)[kFolderCapacity], const char*& why) {
  bool isFolder = false;
  why = LookAt(named, isFolder);
  return !why && GameFolderOf(named, isFolder, folder);
}

bool HoldsSlotFolders(const char* folder) {
  // By their own names first: a folder that may be entered but not listed
  // still shows the slots so named.
  for (const char* slot : kSlotFolders)
    if (HoldsFolder(folder, slot)) return true;
  SlotFolderSearch search{folder, false};
  ScanDirectory(folder, FindSlotFolder, &search);
  return search.found;
}

bool IsAbsolutePath(std::string_view path) {
  return FromTop(path) && (!kWindowsPaths || RootNameLength(path) > 0);
}
