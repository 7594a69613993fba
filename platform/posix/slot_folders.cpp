// Whether a folder holds slot folders, on Linux.
#include <filesystem>
#include <system_error>

#include "platform/game_folder.h"

// Answers true at the first directory with a slot folder's name; an entry that cannot be examined
// is passed over, a failing scan gives false.
bool HoldsSlotFolders(const char* folder) {
  std::error_code error, unreadable;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    if (IsSlotFolderName(std::string_view(entry->path().filename().native())) && entry->is_directory(unreadable))
      return true;
  return false;
}
