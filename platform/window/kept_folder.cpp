#include "platform/window/kept_folder.h"

#include <cstring>
#include <string_view>

#include "platform/window/fixed_text.h"
#include "platform/backend.h"

namespace {

constexpr char kFileName[] = "game-folder";
// A line end or a NUL ends the path.
constexpr std::string_view kEnds("\n\0", 2);

using Path = FixedText<char, kFolderCapacity>;

// The file of the kept folder; false without a settings folder.
bool KeptFile(Path& file) {
  static char settings[kFolderCapacity];
  if (!SettingsFolder(settings)) return false;
  file << settings << kPathSeparator << kFileName;
  return !file.cut;
}

// The kept folder; false for none. A file larger than any path, or not one
// absolute path and a line end, is ignored.
bool KeptFolder(const char* file, char (&folder)[kFolderCapacity]) {
  static char text[kFolderCapacity + 1];
  const long got = ReadRegularFile(file, text);
  if (got <= 0 || static_cast<std::size_t>(got) > kFolderCapacity) return false;
  std::string_view line(text, static_cast<std::size_t>(got));
  if (line.find_first_of(kEnds) != line.size() - 1 || line.back() != '\n') return false;
  line.remove_suffix(1);
  std::memcpy(folder, line.data(), line.size());
  folder[line.size()] = '\0';
  return IsAbsolutePath(line);
}

}  // namespace

void KeepCurrentFolder() {
  static Path file;
  static char here[kFolderCapacity], kept[kFolderCapacity];
  file.Clear();
  if (!CurrentFolder(here) || std::strchr(here, '\n') || !HoldsSlotFolders(here) || !KeptFile(file)) return;
  if (KeptFolder(file.text, kept) && std::strcmp(kept, here) == 0) return;
  static FixedText<char, kFolderCapacity + 1> text;
  text.Clear();
  text << here << '\n';
  ReplaceWholeFile(file.text, std::span(text.text, text.length));
}

void ReturnToKeptFolder() {
  if (HoldsSlotFolders(".")) return;
  static Path file;
  static char kept[kFolderCapacity];
  file.Clear();
  if (KeptFile(file) && KeptFolder(file.text, kept) && HoldsSlotFolders(kept)) EnterFolder(kept);
}
