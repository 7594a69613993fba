/*
 * Remembers the game folder between runs as one line of text in the settings folder.
 * KeepCurrentFolder writes it; ReturnToKeptFolder reads it back and enters it. Both find the file
 * through KeptFile and have its text checked by ParseKeptFolder. Their buffers are static, so
 * calls must not overlap.
 */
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

// The kept folder; false for none.
bool KeptFolder(const char* file, char (&folder)[kFolderCapacity]) {
  static char text[kFolderCapacity + 1];
  const long got = ReadRegularFile(file, text);
  return got > 0 && ParseKeptFolder(std::string_view(text, static_cast<std::size_t>(got)), folder);
}

}  // namespace

bool ParseKeptFolder(std::string_view text, char (&folder)[kFolderCapacity]) {
  if (text.empty() || text.size() > kFolderCapacity) return false;
  // The first line end or NUL must be the last byte: "/a\n" passes, "/a\nb\n" fails as its first
  // end is at 2, not 4.
  if (text.find_first_of(kEnds) != text.size() - 1 || text.back() != '\n') return false;
  text.remove_suffix(1);
  std::memcpy(folder, text.data(), text.size());
  folder[text.size()] = '\0';
  return IsAbsolutePath(text);
}

void KeepCurrentFolder() {
  static Path file;
  static char here[kFolderCapacity], kept[kFolderCapacity];
  // KeptFile appends, so an earlier call's path must go first.
  file.Clear();
  if (!CurrentFolder(here) || std::strchr(here, '\n') || !HoldsSlotFolders(here) || !KeptFile(file)) return;
  if (KeptFolder(file.text, kept) && std::strcmp(kept, here) == 0) return;
  // One more than a path's room: the longest path, its line end and the NUL just fit.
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
