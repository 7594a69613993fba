// The fuzzer's files in memory answer as the file services on disk do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "fuzz/memory_files.h"
#include "platform/files.h"
#include "tests/name_cases.h"

namespace {

constexpr std::int64_t kCreated = 1234567890;   // 2009-02-13 23:31:30 UTC
constexpr std::int64_t kModified = 802533933;  // 1995-06-07 14:05:33 UTC

class MemoryFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC0", 1);
    tzset();
    ClearMemoryFiles(kCreated);
  }
  void TearDown() override { CloseAllFiles(); }
};

std::span<const std::uint8_t> Bytes(const char* text) {
  return {reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)};
}

std::string Contents(const char* path) {
  const std::span<const std::uint8_t> bytes = MemoryFileBytes(path);
  return {bytes.begin(), bytes.end()};
}

TEST_F(MemoryFiles, NamesResolveExactFirstThenIgnoringCase) {
  for (const char* folder : name_cases::kFolders) ASSERT_TRUE(AddMemoryFolder(folder));
  for (const name_cases::File& file : name_cases::kFiles) {
    const auto byte = static_cast<std::uint8_t>(file.content);
    ASSERT_TRUE(AddMemoryFile(file.path, std::span(&byte, 1), kModified));
  }
  name_cases::ExpectNamesResolve();
}

// The entries a game folder may hold that are not what their names suggest:
// a folder named like a slot file, a slot folder that is a plain file, a
// report that is a folder.
TEST_F(MemoryFiles, FoldersAreNeitherReadNorWrittenAndFilesHoldNoEntries) {
  ASSERT_TRUE(AddMemoryFolder("GAME_1"));
  ASSERT_TRUE(AddMemoryFolder("GAME_1/TALMERK.DAT"));
  ASSERT_TRUE(AddMemoryFile("GAME_2", Bytes("x"), kModified));
  ASSERT_TRUE(AddMemoryFolder("TALMERK!.TXT"));
  EXPECT_FALSE(AddMemoryFolder("GAME_2/TALMERK.DAT"));
  EXPECT_FALSE(AddMemoryFolder("GAME_1"));

  EXPECT_EQ(OpenRead(".\\GAME_1\\TALMERK.DAT"), kNoFile);
  EXPECT_TRUE(FileExists(".\\GAME_1\\TALMERK.DAT"));
  EXPECT_EQ(OpenRead(".\\GAME_2\\TALMERK.DAT"), kNoFile);
  EXPECT_FALSE(FileExists(".\\GAME_2\\TALMERK.DAT"));
  EXPECT_EQ(Create(".\\GAME_2\\TALMERK.DAT"), kNoFile);
  EXPECT_EQ(Create(".\\GAME_3\\TALMERK.DAT"), kNoFile);  // no such folder
  EXPECT_EQ(Create("talmerk!.txt"), kNoFile);
  EXPECT_EQ(Create("."), kNoFile);
  EXPECT_EQ(MemoryFilesOpen(false) + MemoryFilesOpen(true), 0u);
}

TEST_F(MemoryFiles, CreateEmptiesTheEntryFoundOrMakesTheNameAsGiven) {
  ASSERT_TRUE(AddMemoryFile("talmerk!.txt", Bytes("forty bytes of an older report"), kModified));
  FileHandle handle = Create("TALMERK!.TXT");
  ASSERT_NE(handle, kNoFile);
  EXPECT_EQ(MemoryFilesOpen(true), 1u);
  WrText(handle, "new");
  Close(handle);
  EXPECT_EQ(MemoryFilesOpen(true), 0u);
  EXPECT_EQ(Contents("talmerk!.txt"), "new");  // no second file in another spelling

  handle = Create(".\\Report.Txt");
  WrText(handle, "report");
  WrLineEnd(handle);
  Close(handle);
  EXPECT_EQ(Contents("Report.Txt"), "report\r\n");
  EXPECT_EQ(Contents("report.txt"), "report\r\n");  // found ignoring case, as on disk
}

TEST_F(MemoryFiles, StampsAreTheTimesOfTheFiles) {
  ASSERT_TRUE(AddMemoryFile("old", Bytes("x"), kModified));
  struct Case {
    const char* name;
    bool create;
    StampRecord stamp;
  } cases[] = {
      {"old", false, {95, 6, 7, 14, 5, 16}},
      {"new", true, {109, 2, 13, 23, 31, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileHandle handle = c.create ? Create(std::span(c.name, 4)) : OpenRead(std::span(c.name, 4));
    StampRecord stamp{};
    EXPECT_TRUE(FileStamp(handle, stamp));
    EXPECT_EQ(std::memcmp(&stamp, &c.stamp, sizeof stamp), 0);
    Close(handle);
  }
}

TEST_F(MemoryFiles, WritesPastTheDisksRoomAreDroppedQuietly) {
  LimitMemoryDisk(10);
  FileHandle handle = Create("full");
  for (int i = 0; i < 10000; ++i) WrText(handle, "0123456789");
  Close(handle);
  EXPECT_EQ(Contents("full"), "0123456789");  // what fitted
  handle = Create("full");
  ASSERT_NE(handle, kNoFile);
  WrText(handle, "more");
  Close(handle);
  EXPECT_EQ(Contents("full"), "");
}

// Read record by record as a slot is loaded, the hole is passed over in
// whole records, and the file's own bytes all come, in their order.
TEST_F(MemoryFiles, AHoleIsSkippedInWholeRecords) {
  std::vector<std::uint8_t> bytes(40);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
  struct Case {
    std::size_t holeAt;
    std::int64_t holeLength;
  } cases[] = {{20, 4096 * 1000}, {0, 4096 * 1000}, {40, 4096 * 1000}, {17, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holeAt);
    ClearMemoryFiles(kCreated);
    ASSERT_TRUE(AddMemoryFile("holey", bytes, kModified, c.holeAt, c.holeLength));
    const FileHandle handle = OpenRead("holey");
    std::vector<std::uint8_t> seen;
    std::int64_t delivered = 0;
    int reads = 0;
    for (std::uint8_t record[14]; ++reads < 1000;) {
      SkipHole(handle, 14);
      const std::uint16_t got = RdBin(handle, record, 14);
      delivered += got;
      for (std::uint16_t i = 0; i < got; ++i)
        if (record[i] != 0) seen.push_back(record[i]);
      if (got < 14) break;
    }
    Close(handle);
    EXPECT_EQ(seen, bytes);
    EXPECT_LT(reads, 20);
    // What was skipped is whole records of zeros.
    EXPECT_EQ((static_cast<std::int64_t>(bytes.size()) + c.holeLength - delivered) % 14, 0);
  }
}

}  // namespace
