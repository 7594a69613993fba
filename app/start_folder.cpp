#include "app/start_folder.h"

#include <cstdio>

#include "platform/game_folder.h"
#include "platform/host_folders.h"
#include "platform/kept_folder.h"

namespace {

// "talmerk: ", the escaped path and the rest, as one line on standard error.
void Complain(const char* before, const char* path, const char* middle, const char* why) {
  std::fputs("talmerk: ", stderr);
  std::fputs(before, stderr);
  WriteEscaped(stderr, path);
  for (const char* piece : {middle, why, "\n"}) std::fputs(piece, stderr);
}

}  // namespace

bool EnterStartFolder(const CommandLine& line) {
  if (line.kind != CommandLine::kRunIn) {
    ReturnToKeptFolder();
    return true;
  }
  static char folder[kFolderCapacity];
  const char* why = nullptr;
  if (!GameFolderNamedBy(line.argument, folder, why)) {
    if (why)
      Complain("", line.argument, ": ", why);
    else
      Complain("", line.argument, " is no game folder, slot folder or slot file", "");
    return false;
  }
  why = EnterFolder(folder);
  if (!why) return true;
  Complain("cannot enter ", folder, ": ", why);
  return false;
}
