// DOS-style files and the text helpers.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/backend.h"
#include "platform/files.h"
#include "tests/name_cases.h"
#include "tests/session.h"

namespace {

using FileServices = InScratchGame;

std::vector<std::uint8_t> Bytes(int count) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
  return bytes;
}

TEST_F(FileServices, ReadsWholeRecordsThenTheShortTailThenNothing) {
  WriteFile("f28", Bytes(28));
  WriteFile("f20", Bytes(20));
  std::uint8_t buffer[15];

  const FileHandle whole = OpenRead(".\\f28");
  ASSERT_NE(whole, kNoFile);
  EXPECT_EQ(RdBin(whole, buffer, 14), 14);
  EXPECT_EQ(buffer[0], 1);
  EXPECT_EQ(RdBin(whole, buffer, 14), 14);
  EXPECT_EQ(buffer[13], 28);
  std::memset(buffer, 0xAA, sizeof buffer);
  EXPECT_EQ(RdBin(whole, buffer, 14), 0);
  for (const std::uint8_t b : buffer) EXPECT_EQ(b, 0xAA);  // untouched
  Close(whole);

  const FileHandle tail = OpenRead("f20");
  EXPECT_EQ(RdBin(tail, buffer, 14), 14);
  std::memset(buffer, 0xAA, sizeof buffer);
  EXPECT_EQ(RdBin(tail, buffer, 14), 6);
  EXPECT_EQ(buffer[0], 15);
  EXPECT_EQ(buffer[5], 20);
  EXPECT_EQ(buffer[6], 0xAA);
  Close(tail);

  EXPECT_EQ(RdBin(kNoFile, buffer, 14), 0);
  EXPECT_EQ(RdBin(tail, buffer, 14), 0);  // closed
}

TEST_F(FileServices, LargeFileReadsAcrossBufferRefills) {
  const int size = 200000;
  WriteFile("big", Bytes(size));
  const FileHandle handle = OpenRead("big");
  std::uint8_t buffer[14];
  long total = 0;
  bool inOrder = true;
  for (std::uint16_t n; (n = RdBin(handle, buffer, 14)) > 0; total += n)
    inOrder = inOrder && buffer[0] == static_cast<std::uint8_t>(total + 1);
  EXPECT_EQ(total, size);
  EXPECT_TRUE(inOrder);
  Close(handle);
}

#ifndef _WIN32  // a host with case-sensitive names, FIFOs, symbolic links and /dev
TEST_F(FileServices, NamesResolveExactFirstThenIgnoringCase) {
  for (const char* folder : name_cases::kFolders) std::filesystem::create_directories(Path(folder));
  for (const name_cases::File& file : name_cases::kFiles)
    WriteFile(file.path, {static_cast<std::uint8_t>(file.content)});
  name_cases::ExpectNamesResolve();
}

TEST_F(FileServices, SpecialFilesAreNeverOpenedForReading) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", Path("zero").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", Path("dangling").c_str()), 0);
  std::filesystem::create_directories(Path("folder"));
  for (const char* name : {"fifo", "zero", "dangling", "folder"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(OpenRead(DosName(name)), kNoFile);
    EXPECT_TRUE(FileExists(DosName(name)));
    EXPECT_EQ(OpenRead(DosName(name)), kNoFile);  // with what FileExists found
  }
}

// A file is opened at its first read, not at OpenRead: what stands under its
// name then must still be a regular file, or nothing is read (and nothing
// waits). Its time stamp needs no read.
TEST_F(FileServices, AFileReplacedBeforeItsFirstReadIsNotRead) {
  struct Case {
    const char* what;
    void (*replace)(const std::string& path);
  } cases[] = {
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
      {"a link to a device", [](const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); }},
      {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
      {"nothing", [](const std::string&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("slot", Bytes(28));
    ASSERT_TRUE(FileExists(DosName("slot")));
    const FileHandle handle = OpenRead(DosName("slot"));
    ASSERT_NE(handle, kNoFile);
    StampRecord stamp{};
    EXPECT_TRUE(FileStamp(handle, stamp));
    std::filesystem::remove(Path("slot"));
    c.replace(Path("slot"));
    std::uint8_t buffer[15];
    std::memset(buffer, 0xAA, sizeof buffer);
    EXPECT_EQ(RdBin(handle, buffer, 14), 0);
    EXPECT_EQ(buffer[0], 0xAA);
    Close(handle);
    std::filesystem::remove(Path("slot"));
  }
}
#endif

TEST_F(FileServices, CreateTruncatesTheEntryFoundOrCreatesTheNameAsGiven) {
  WriteFile("talmerk!.txt", Bytes(40));
  FileHandle handle = Create("TALMERK!.TXT");
  ASSERT_NE(handle, kNoFile);
  WrText(handle, "new");
  Close(handle);
  EXPECT_EQ(ReadFile("talmerk!.txt"), "new");
  const auto entries = std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator());
  EXPECT_EQ(entries, 1);  // no second file in another spelling

  std::filesystem::remove(Path("talmerk!.txt"));
  handle = Create("Report.Txt");
  WrNumber(handle, 7, 3);
  WrNumber(handle, 7, -3);
  WrNumber(handle, 255, 2);
  WrNumber(handle, 0, 0);
  WrNumber(handle, 65535, 6);
  WrLineEnd(handle);
  Close(handle);
  EXPECT_EQ(ReadFile("Report.Txt"), "  77  2550 65535\r\n");

  std::filesystem::create_directories(Path("taken"));
  EXPECT_EQ(Create("TAKEN"), kNoFile);
}

#ifndef _WIN32  // /dev/full
TEST_F(FileServices, FailedWritesAreDroppedQuietly) {
  // /dev/full itself: Create follows no link to it.
  std::filesystem::current_path("/dev");
  const FileHandle handle = Create("full");
  ASSERT_NE(handle, kNoFile);
  for (int i = 0; i < 10000; ++i) WrText(handle, "0123456789");
  Close(handle);
  WrText(handle, "after close");
  const FileHandle again = Create("full");
  EXPECT_NE(again, kNoFile);
  Close(again);
  std::filesystem::current_path(dir);
}
#endif

// The zones the stamps are tested in: on Linux both, one after the other;
// Wine takes the zone from TZ when the program starts, so on Windows only
// the zone of the run (each has a CTest entry).
std::vector<const char*> ZonesToTest() {
#ifdef _WIN32
  TIME_ZONE_INFORMATION zone;
  GetTimeZoneInformation(&zone);
  if (zone.Bias == 0 && zone.DaylightDate.wMonth == 0) return {"UTC"};
  if (zone.Bias == -60 && zone.DaylightBias == -60) return {"Europe/Berlin"};
  return {};
#else
  return {"UTC", "Europe/Berlin"};
#endif
}

// The local time of the file's own instant, with the daylight-saving rule of
// that date, fitted into the FAT range: 1980 to 2107, even seconds. Past
// 2038 too, where 32 bits of seconds end.
TEST_F(FileServices, StampsAreTheLocalTimeOfTheInstantInTheFatRange) {
  struct Case {
    int year, month, day, hour, minute, second;  // UTC
    StampRecord utc, berlin;
  } cases[] = {
      {1970, 1, 1, 0, 0, 0, {80, 1, 1, 0, 0, 0}, {80, 1, 1, 0, 0, 0}},
      {1979, 12, 31, 23, 59, 59, {80, 1, 1, 0, 0, 0}, {80, 1, 1, 0, 59, 29}},
      {1980, 1, 1, 0, 0, 0, {80, 1, 1, 0, 0, 0}, {80, 1, 1, 1, 0, 0}},
      {1995, 6, 7, 14, 5, 33, {95, 6, 7, 14, 5, 16}, {95, 6, 7, 16, 5, 16}},
      {2038, 1, 19, 3, 14, 7, {138, 1, 19, 3, 14, 3}, {138, 1, 19, 4, 14, 3}},
      {2038, 1, 19, 3, 14, 8, {138, 1, 19, 3, 14, 4}, {138, 1, 19, 4, 14, 4}},
      {2058, 1, 15, 10, 34, 0, {158, 1, 15, 10, 34, 0}, {158, 1, 15, 11, 34, 0}},
      {2058, 7, 15, 10, 34, 0, {158, 7, 15, 10, 34, 0}, {158, 7, 15, 12, 34, 0}},
      {2107, 12, 31, 22, 59, 59, {207, 12, 31, 22, 59, 29}, {207, 12, 31, 23, 59, 29}},
      {2107, 12, 31, 23, 59, 59, {207, 12, 31, 23, 59, 29}, {207, 12, 31, 23, 59, 29}},
      {2108, 1, 1, 0, 0, 0, {207, 12, 31, 23, 59, 29}, {207, 12, 31, 23, 59, 29}},
      {2110, 6, 1, 12, 0, 0, {207, 12, 31, 23, 59, 29}, {207, 12, 31, 23, 59, 29}},
  };
  const std::vector<const char*> zones = ZonesToTest();
  if (zones.empty()) GTEST_SKIP() << "needs the time zone UTC or Europe/Berlin";
  WriteFile("stamped", {1});
  for (const char* zone : zones) {
    SCOPED_TRACE(zone);
#ifndef _WIN32
    setenv("TZ", zone, 1);
    tzset();
#endif
    const bool berlin = std::strcmp(zone, "Europe/Berlin") == 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute
                                      << ":" << c.second << " UTC");
      ASSERT_TRUE(SetModified(Path("stamped"), c.year, c.month, c.day, c.hour, c.minute, c.second));
      const FileHandle handle = OpenRead("stamped");
      StampRecord stamp{};
      EXPECT_TRUE(FileStamp(handle, stamp));
      Close(handle);
      const StampRecord& expected = berlin ? c.berlin : c.utc;
      EXPECT_EQ(std::memcmp(&stamp, &expected, sizeof stamp), 0)
          << int(stamp.yearSince1900) << " " << int(stamp.month) << " " << int(stamp.day) << " "
          << int(stamp.hour) << ":" << int(stamp.minute) << ":" << int(stamp.halfSeconds);
    }
  }
#ifndef _WIN32
  setenv("TZ", "UTC", 1);
  tzset();
#endif
  StampRecord untouched{1, 2, 3, 4, 5, 6};
  EXPECT_FALSE(FileStamp(kNoFile, untouched));
  EXPECT_EQ(untouched.day, 3);
}

#ifndef _WIN32  // a Linux file system may hold any 64-bit time
// Times billions of years off still give a stamp at the end of the range
// they lie beyond, or none where the system has no year for them.
TEST(FileTimes, TimesFarBeyondTheRangeStampItsEnds) {
  setenv("TZ", "UTC", 1);
  tzset();
  struct Case {
    std::int64_t seconds;
    bool stamped;
    StampRecord stamp;
  } cases[] = {
      {67768007771952000, true, {207, 12, 31, 23, 59, 29}},  // the year 2147484647
      {-67768016992128000, true, {80, 1, 1, 0, 0, 0}},       // the year -2147481000
      {INT64_MAX, false, {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    StampRecord stamp{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(FileTimeStamp(c.seconds, stamp), c.stamped);
    EXPECT_EQ(std::memcmp(&stamp, &c.stamp, sizeof stamp), 0)
        << int(stamp.yearSince1900) << " " << int(stamp.month) << " " << int(stamp.day);
  }
}
#endif

TEST(Texts, NumToTextDigitsAndCapacity) {
  struct Case {
    std::uint32_t value;
    int base;
    std::size_t capacity;
    const char* digits;
    bool ok;
  } cases[] = {
      {999, 10, 2, "99", false}, {255, 16, 4, "FF", true},  {5, 1, 8, "101", true},
      {255, 20, 8, "FF", true},  {0, 10, 4, "0", true},     {123, 10, 3, "123", true},
      {4294967295u, 10, 16, "4294967295", true}, {1234, 10, 2, "34", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digits);
    char text[16];
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(NumToText(c.value, c.base, std::span(text, c.capacity)), c.ok);
    const std::size_t length = std::strlen(c.digits);
    EXPECT_EQ(std::string(text, length), c.digits);
    // A NUL follows digits that leave room for it, and only those.
    if (length < c.capacity) {
      EXPECT_EQ(text[length], '\0');
    }
    if (c.capacity < sizeof text) {
      EXPECT_EQ(text[c.capacity], '#');  // nothing past the capacity
    }
  }
}

TEST(Texts, AppendTextStopsAtTheDestinationsCapacity) {
  char full[4] = {'a', 'b', 'c', 'd'};
  AppendText(full, "xyz");  // no NUL: nothing changes
  EXPECT_EQ(std::string(full, 4), "abcd");

  char oneFree[4] = {'a', 'b', 'c', '\0'};
  AppendText(oneFree, "xyz");
  EXPECT_EQ(std::string(oneFree, 4), "abcx");  // one character, no NUL

  char room[8] = "ab";
  const char source[] = {'1', '2', '3'};  // no NUL: its capacity ends it
  AppendText(room, std::span(source, 2));
  EXPECT_STREQ(room, "ab12");
  AppendText(room, "");
  EXPECT_STREQ(room, "ab12");
}

}  // namespace
