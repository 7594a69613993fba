#include "app/start_folder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/game_folder.h"
#include "platform/kept_folder.h"

bool EnterStartFolder(const CommandLine& line) {
  if (line.kind != CommandLine::kRunIn) {
    ReturnToKeptFolder();
    return true;
  }
  const char* named = line.argument.c_str();
  std::filesystem::path folder;
  std::error_code error;
  if (!GameFolderNamedBy(PathFromUtf8(line.argument), folder, error)) {
    if (error)
      std::fprintf(stderr, "talmerk: %s: %s\n", Escaped(named).c_str(), error.message().c_str());
    else
      std::fprintf(stderr, "talmerk: %s is no game folder, slot folder or slot file\n", Escaped(named).c_str());
    return false;
  }
  std::filesystem::current_path(folder, error);
  if (!error) return true;
  std::fprintf(stderr, "talmerk: cannot enter %s: %s\n", Escaped(Utf8Of(folder)).c_str(), error.message().c_str());
  return false;
}
