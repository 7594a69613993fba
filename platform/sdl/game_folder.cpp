/*
 * Works out which folder a dropped path stands for and builds the window title for a folder. Both
 * rest on one test of slot folder names, which looks at the text alone; whether a folder is really
 * there is asked of the disk separately, and a failed lookup counts as no.
 */
#include "platform/sdl/game_folder.h"

#include <cctype>
#include <system_error>

namespace {

// Only name is raised to upper case, so expected must be in capitals. The lengths must agree too.
bool SameLetters(const std::string& name, const char* expected) {
  std::size_t i = 0;
  for (; expected[i] != '\0'; ++i)
    if (i == name.size() || std::toupper(static_cast<unsigned char>(name[i])) != expected[i]) return false;
  return i == name.size();
}

// GAME_1 to GAME_10 as the viewer finds them: letters in any case, the
// number as written.
bool IsSlotFolderName(const std::string& name) {
  // game_3 passes; GAME_03 and GAME_11 do not.
  for (int slot = 1; slot <= 10; ++slot)
    if (SameLetters(name, ("GAME_" + std::to_string(slot)).c_str())) return true;
  return false;
}

bool IsFolder(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

}  // namespace

bool GameFolderOfDrop(const std::filesystem::path& dropped, std::filesystem::path& folder) {
  std::filesystem::path path = dropped.lexically_normal();
  if (!path.has_filename()) path = path.parent_path();  // a trailing slash
  if (IsFolder(path)) {
    folder = IsSlotFolderName(path.filename().string()) ? path.parent_path() : path;
    return true;
  }
  const std::filesystem::path slot = path.parent_path();
  // Not a folder, so the names alone decide: games/game_2/talmerk.dat gives games. On false,
  // folder keeps its old value.
  if (!SameLetters(path.filename().string(), "TALMERK.DAT") || !IsSlotFolderName(slot.filename().string()))
    return false;
  folder = slot.parent_path();
  return true;
}

bool HasSaveFolders(const std::filesystem::path& folder) {
  std::error_code error;
  // An error ends the search as the end of the folder does.
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error))
    if (IsSlotFolderName(entry->path().filename().string()) && IsFolder(entry->path())) return true;
  return false;
}

std::string HomeShortened(const std::filesystem::path& path, const char* home) {
  std::string shown = path.lexically_normal().string();
  if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  std::string homeFolder = home ? std::filesystem::path(home).lexically_normal().string() : "";
  if (homeFolder.size() > 1 && homeFolder.back() == '/') homeFolder.pop_back();
  // The next character must end the name: with home /home/me, /home/me/a becomes ~/a but
  // /home/media stays whole. A home of / is never shortened.
  if (homeFolder.size() > 1 && shown.compare(0, homeFolder.size(), homeFolder) == 0 &&
      (shown.size() == homeFolder.size() || shown[homeFolder.size()] == '/'))
    shown = "~" + shown.substr(homeFolder.size());
  return shown;
}

std::string FolderTitle(const std::filesystem::path& folder, const char* home) {
  std::string title = "TALMERK - " + HomeShortened(folder, home);
  if (!HasSaveFolders(folder)) title += " (no save folders here)";
  return title;
}
