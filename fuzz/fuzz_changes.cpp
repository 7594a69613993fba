// libFuzzer target: the change records the systems tell of watched folders,
// read as the watches read them: inotify's (against watches on three slot
// files of a game folder made for the run) and those of Windows'
// ReadDirectoryChangesW. A change names a watched file it changed; a record
// cut short, or a name without its end, is taken as lost changes, never
// read past.
//
// Input: a byte choosing the records (even: inotify, odd: Windows), then the
// records' bytes. The run's current directory is the game folder it made:
// name the corpus and the artifact prefix by absolute paths.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>

#include "platform/posix/file_watch.h"
#include "platform/win32/change_records.h"

namespace {

constexpr unsigned kSlots = 3;

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz_changes: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static char folder[] = "/tmp/talmerk-fuzz-changes-XXXXXX";
  if (!mkdtemp(folder) || chdir(folder) != 0) std::abort();
  std::atexit([] { std::filesystem::remove_all(folder); });
  for (unsigned slot = 1; slot <= kSlots; ++slot) {
    std::filesystem::create_directory("GAME_" + std::to_string(slot));
    std::ofstream("GAME_" + std::to_string(slot) + "/TALMERK.DAT") << "x";
  }
  for (unsigned tag = 0; tag < kSlots; ++tag) {
    const std::string name = "GAME_" + std::to_string(tag + 1) + "\\TALMERK.DAT";
    Check(WatchSlotFile(std::span(name.c_str(), name.size() + 1), tag), "a slot file not watched");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    FileChanges changes{};
    bool rewalk = false;
    TakeRecords(std::span(reinterpret_cast<const char*>(bytes.data()), bytes.size()), changes, rewalk);
    Check(changes.tags < (1u << kSlots), "a change to a file not watched");
    Check(changes.written == kNothingWritten || (changes.tags >> changes.written & 1), "written but not changed");
  } else {
    std::size_t records = 0;
    ForEachChangeRecord(bytes, [&records](const ChangeRecord& record) {
      Check(record.nameLength <= kLongestChangeName, "a name longer than its room");
      ++records;
    });
    Check(records <= bytes.size() / change_records::kHeader, "more records than the bytes hold");
  }
  return 0;
}
