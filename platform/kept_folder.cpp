#include "platform/kept_folder.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/game_folder.h"

namespace {

constexpr char kFileName[] = "game-folder";
// Far more than any path.
constexpr std::uintmax_t kLongest = 64 * 1024;
// A line end or a NUL ends the path.
constexpr std::string_view kEnds("\n\0", 2);

// The kept folder, or empty. Anything but a regular file (a FIFO, a device,
// a folder) is passed over unopened, so that nothing blocks or reads
// without end; a file larger than any path, or not one absolute path and a
// line end, is ignored.
std::filesystem::path KeptFolder(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::filesystem::status(file, error)) ||
      std::filesystem::file_size(file, error) > kLongest || error)
    return {};
  std::ifstream in(file, std::ios::binary);
  // No more than that, whatever the file has become since.
  std::string text(kLongest + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.empty() || text.find_first_of(kEnds) != text.size() - 1 || text.back() != '\n') return {};
  text.pop_back();
  const std::filesystem::path folder = PathFromUtf8(text);
  return folder.is_absolute() ? folder : std::filesystem::path();
}

}  // namespace

void KeepCurrentFolder() {
  const std::filesystem::path settings = SettingsFolder();
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  const std::string text = Utf8Of(here);
  if (settings.empty() || error || text.find_first_of(kEnds) != std::string::npos || !HoldsSlotFolders(here))
    return;
  const std::filesystem::path file = settings / kFileName;
  if (KeptFolder(file) == here) return;
  // Written beside it and renamed over it: the file is always one whole path.
  const std::filesystem::path fresh = settings / (std::string(kFileName) + ".new");
  std::filesystem::create_directories(settings, error);
  std::filesystem::remove(fresh, error);
  std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
  out << text << '\n';
  out.close();
  if (out) std::filesystem::rename(fresh, file, error);
  if (!out || error) std::filesystem::remove(fresh, error);
}

void ReturnToKeptFolder() {
  const std::filesystem::path settings = SettingsFolder();
  if (settings.empty() || HoldsSlotFolders(".")) return;
  const std::filesystem::path kept = KeptFolder(settings / kFileName);
  std::error_code error;
  if (!kept.empty() && HoldsSlotFolders(kept)) std::filesystem::current_path(kept, error);
}
