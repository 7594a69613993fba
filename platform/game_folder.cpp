#include "platform/game_folder.h"

#include <system_error>

namespace {

constexpr const char* kSlotFolders[] = {"GAME_1", "GAME_2", "GAME_3", "GAME_4", "GAME_5",
                                        "GAME_6", "GAME_7", "GAME_8", "GAME_9", "GAME_10"};

// Equal but for the case of ASCII letters; expected is in upper case. The
// name is in the system's own characters (wide ones on Windows).
bool SameLetters(const std::filesystem::path& name, const char* expected) {
  const std::filesystem::path::string_type& letters = name.native();
  std::size_t i = 0;
  for (; expected[i] != '\0'; ++i) {
    if (i == letters.size()) return false;
    const auto c = letters[i];
    if ((c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c) != expected[i]) return false;
  }
  return i == letters.size();
}

// What stands before the path's first name, with the system's separators.
// Not root_path(): the standard library reads a share's \\server as one
// separator.
std::filesystem::path RootAsWritten(const std::filesystem::path& path) {
  const std::filesystem::path::string_type& text = path.native();
  std::filesystem::path root = text.substr(0, text.size() - path.relative_path().native().size());
  return root.make_preferred();
}

// The folder above path; "." for a path of one name.
std::filesystem::path Above(const std::filesystem::path& path) {
  return path.has_relative_path() && path.parent_path().empty() ? "." : path.parent_path();
}

}  // namespace

bool IsSlotFolderName(const std::filesystem::path& name) {
  for (const char* slot : kSlotFolders)
    if (SameLetters(name, slot)) return true;
  return false;
}

bool GameFolderOf(const std::filesystem::path& path, bool isFolder, std::filesystem::path& folder) {
  std::filesystem::path relative = path.relative_path().lexically_normal();
  if (path.has_root_path() && relative == ".") relative.clear();
  std::filesystem::path named = RootAsWritten(path) / relative;
  if (!named.has_filename() && named.has_relative_path()) named = named.parent_path();  // a trailing separator
  if (isFolder) {
    folder = named.has_relative_path() && IsSlotFolderName(named.filename()) ? Above(named) : named;
    return true;
  }
  const std::filesystem::path slot = Above(named);
  if (!SameLetters(named.filename(), "TALMERK.DAT") || !IsSlotFolderName(slot.filename())) return false;
  folder = Above(slot);
  return true;
}

bool GameFolderNamedBy(const std::filesystem::path& named, std::filesystem::path& folder, std::error_code& error) {
  const std::filesystem::file_status status = std::filesystem::status(named, error);
  return !error && GameFolderOf(named, std::filesystem::is_directory(status), folder);
}

bool HoldsSlotFolders(const std::filesystem::path& folder) {
  std::error_code error, unreadable;
  // By their own names first: a folder that may be entered but not listed
  // still shows the slots so named.
  for (const char* slot : kSlotFolders)
    if (std::filesystem::is_directory(folder / slot, unreadable)) return true;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error))
    if (IsSlotFolderName(entry->path().filename()) && entry->is_directory(unreadable)) return true;
  return false;
}

std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size());
}

std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}
