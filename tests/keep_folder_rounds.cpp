// For the kept folder's test: one of several starts at once. Usage:
// keep_folder_rounds SETTINGS EMPTY ROUNDS MINE MINE FOLDER... Each round
// starts in EMPTY as a start without an argument does, where the kept
// folder must open one of the folders named, and then keeps the next of its
// own two: so every round writes the file. Exit status 1 at the first round
// that found the file damaged.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/window/kept_folder.h"

namespace {
const char* settings;
}

bool SettingsFolder(char (&folder)[kFolderCapacity]) {
  return std::snprintf(folder, sizeof folder, "%s", settings) < static_cast<int>(sizeof folder);
}

int main(int argc, char** argv) {
  if (argc < 6) return 2;
  settings = argv[1];
  static char here[kFolderCapacity];
  for (int round = 1, rounds = std::atoi(argv[3]); round <= rounds; ++round) {
    if (EnterFolder(argv[2])) return 2;
    ReturnToKeptFolder();
    if (!CurrentFolder(here)) return 2;
    int known = 4;
    while (known < argc && std::strcmp(here, argv[known]) != 0) ++known;
    if (known == argc) {
      std::fprintf(stderr, "round %d opened %s, no kept folder\n", round, here);
      return 1;
    }
    if (EnterFolder(argv[4 + round % 2])) return 2;
    KeepCurrentFolder();
  }
  return 0;
}
