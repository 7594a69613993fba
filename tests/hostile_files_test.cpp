// Damaged, huge and special files where the viewer expects unit-position
// files: the program neither crashes nor hangs, and loses nothing it read.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "tests/session.h"
#include "viewer/viewer_parts.h"

namespace {

using HostileFiles = ScratchGame;

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Bytes this process has read so far, through any call and from any file.
long long BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

// A file of bytes placed at offsets, zeros everywhere else.
struct Piece {
  off_t offset;
  std::vector<std::uint8_t> bytes;
};

// Written with holes: only the pieces are stored.
void WriteSparse(const std::string& path, const std::vector<Piece>& pieces, off_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, size), 0);
  for (const Piece& piece : pieces)
    ASSERT_EQ(pwrite(fd, piece.bytes.data(), piece.bytes.size(), piece.offset),
              static_cast<ssize_t>(piece.bytes.size()));
  close(fd);
}

// The same content written out in full, but with every run of zeros between
// the pieces shortened by whole records: the records of the file are the
// same but for all-zero ones, which are never units.
std::vector<std::uint8_t> DenseTwin(const std::vector<Piece>& pieces, off_t size) {
  const auto shortened = [](off_t gap) { return gap < 28 ? gap : gap % 14 + 28; };
  std::vector<std::uint8_t> bytes;
  off_t at = 0;
  for (const Piece& piece : pieces) {
    bytes.resize(bytes.size() + static_cast<std::size_t>(shortened(piece.offset - at)), 0);
    bytes = bytes + piece.bytes;
    at = piece.offset + static_cast<off_t>(piece.bytes.size());
  }
  bytes.resize(bytes.size() + static_cast<std::size_t>(shortened(size - at)), 0);
  return bytes;
}

TEST_F(HostileFiles, EveryLengthUpToThreeRecordsAndAFew) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 4; ++i) bytes = bytes + Record(1 + i, 2 + i, i, 1, 2);
  for (std::size_t length = 0; length <= 45; ++length) {
    SCOPED_TRACE(length);
    WriteSlot(1, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length)));
    Run("d");
    EXPECT_EQ(unitTable.count, length / 14);
    EXPECT_EQ(Lines(ReadFile("TALMERK!.TXT")), static_cast<int>(length / 14));
  }
}

TEST_F(HostileFiles, AThirtyMegabyteFileIsReadToItsEnd) {
  std::filesystem::create_directories(Path("GAME_1"));
  std::ofstream out(Path("GAME_1/TALMERK.DAT"), std::ios::binary);
  std::vector<std::uint8_t> chunk;
  for (int i = 0; i < 1000; ++i) chunk = chunk + Record(1 + i % 64, 1 + i % 61, i % 5, i % 4, i % 200);
  for (int i = 0; i < 30 * 1000 * 1000 / static_cast<int>(chunk.size()); ++i)
    out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
  out << "tail";
  out.close();
  Run("RIGHT 1");
  EXPECT_EQ(unitTable.count, 1000);
  EXPECT_EQ(unitTable.entries[999].row, 1 + 999 % 64);
}

TEST_F(HostileFiles, SpecialEntriesNamedLikeASlotFile) {
  const std::vector<std::uint8_t> unit = Record(20, 20, 0, 1, 2);
  struct Case {
    const char* what;
    std::function<void(HostileFiles&)> make;
    bool exists;  // loads as a slot whose file exists but gives no unit
  } cases[] = {
      {"directory", [](HostileFiles& t) { std::filesystem::create_directories(t.Path("GAME_1/TALMERK.DAT")); }, true},
      {"fifo", [](HostileFiles& t) { mkfifo(t.Path("GAME_1/TALMERK.DAT").c_str(), 0644); }, true},
      {"dangling symlink", [](HostileFiles& t) { symlink("gone", t.Path("GAME_1/TALMERK.DAT").c_str()); }, true},
      {"symlink to /dev/zero", [](HostileFiles& t) { symlink("/dev/zero", t.Path("GAME_1/TALMERK.DAT").c_str()); },
       true},
      {"symlink to /dev/urandom",
       [](HostileFiles& t) { symlink("/dev/urandom", t.Path("GAME_1/TALMERK.DAT").c_str()); }, true},
      {"slot folder is a file", [](HostileFiles& t) { std::ofstream(t.Path("GAME_1")) << "x"; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (c.exists) std::filesystem::create_directories(Path("GAME_1"));
    c.make(*this);
    WriteSlot(2, unit);
    Run("2 1 d 2");
    // A failed open still ends the load and closes the report; a missing
    // file leaves it open for slot 2.
    EXPECT_EQ(ReadFile("TALMERK!.TXT"), c.exists ? "" : " 20 20  0 FOE(  2) ->   4 - live alien\r\n");
    EXPECT_EQ(unitTable.count, 1);
    EXPECT_EQ(Pixel(120, 90), 4);
    Run("2 1");
    EXPECT_EQ(unitTable.count, 0);
    EXPECT_EQ(PanelPixelsNotBlack(), 0);
    EXPECT_EQ(Text(3, 63, 17), std::string(17, ' '));
  }
}

// Holes of a sparse file are passed over without reading them; the screen
// and the report are byte for byte those of the same records read in full.
TEST_F(HostileFiles, SparseFilesReadOnlyTheirData) {
  constexpr off_t kMiB = 1 << 20;
  constexpr off_t kGiB = 1 << 30;
  // A unit whose record runs into the hole: its side and status are the
  // hole's zeros. 4088 = 14 * 292: the record starts 8 bytes before 4096.
  const Piece straddlingIntoHole{4088, {5, 6, 1, 9, 9, 9, 9, 9}};
  // The 10 bytes before 64 MiB end a record that starts in the hole; a
  // misaligned read would take them for a unit.
  const auto afterHole = [](off_t blockStart, std::vector<std::uint8_t> units) {
    return Piece{blockStart, std::vector<std::uint8_t>(static_cast<std::size_t>(14 - blockStart % 14), 0xEE) + units};
  };
  struct Case {
    const char* what;
    std::vector<Piece> pieces;
    off_t size;
    int units;
  } cases[] = {
      {"units before, between and after holes",
       {{0, Record(10, 10, 0, 1, 2) + Record(11, 12, 1, 0, 0)},
        straddlingIntoHole,
        afterHole(64 * kMiB, Record(20, 21, 2, 1, 8) + Record(30, 31, 3, 2, 2)),
        afterHole(128 * kMiB, Record(40, 41, 0, 1, 10))},
       160 * kMiB + 3, 6},
      {"a hole first", {afterHole(32 * kMiB, Record(7, 9, 2, 1, 10))}, 32 * kMiB + 4096, 1},
      {"16 GB of hole alone", {}, 16 * kGiB, 0},
      {"32 GB with units at both ends and in the middle",
       {{0, Record(1, 2, 0, 1, 2)}, afterHole(16 * kGiB, Record(3, 4, 1, 1, 2)),
        afterHole(32 * kGiB - 8192, Record(5, 6, 2, 1, 2))},
       32 * kGiB, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_directories(Path("GAME_1"));
    WriteSparse(Path("GAME_1/TALMERK.DAT"), c.pieces, c.size);
    ASSERT_TRUE(SetModified(Path("GAME_1/TALMERK.DAT"), 2020, 5, 6, 7, 8, 10));
    const long long before = BytesRead();
    Run("d");
    const long long read = BytesRead() - before;
    const std::string sparseReport = ReadFile("TALMERK!.TXT");
    const std::vector<std::uint8_t> sparseScreen = FinalScreenCopy();
    EXPECT_EQ(unitTable.count, c.units);
    EXPECT_EQ(Lines(sparseReport), c.units);
    // A block or two of buffer at each edge of each hole, never the holes.
    EXPECT_LT(read, static_cast<long long>(c.pieces.size() + 1) * 4 * 65536) << "of " << c.size;

    WriteSlot(1, DenseTwin(c.pieces, c.size));
    ASSERT_TRUE(SetModified(Path("GAME_1/TALMERK.DAT"), 2020, 5, 6, 7, 8, 10));
    Run("d");
    EXPECT_EQ(sparseReport, ReadFile("TALMERK!.TXT"));
    EXPECT_TRUE(sparseScreen == FinalScreenCopy());
  }
}

// The report into a FIFO: a reader that is there gets all of it however
// slowly it reads, and with no reader the report is simply not written.
TEST_F(HostileFiles, AReportIntoAFifo) {
  std::vector<std::uint8_t> units;
  for (int i = 0; i < 2700; ++i) units = units + Record(1 + i % 64, 1 + i % 63, i % 4, 1, 2);
  WriteSlot(1, units);
  ASSERT_EQ(mkfifo(Path("TALMERK!.TXT").c_str(), 0644), 0);

  Run("d");  // no reader: nothing waits, nothing is written
  EXPECT_EQ(unitTable.count, 1000);

  const int reader = open(Path("TALMERK!.TXT").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::atomic<bool> done = false;
  std::string received;
  std::thread slowly([&] {
    char block[4096];
    for (;;) {
      pollfd ready{reader, POLLIN, 0};
      poll(&ready, 1, 10);
      const ssize_t n = read(reader, block, sizeof block);
      if (n > 0) received.append(block, static_cast<std::size_t>(n));
      else if (done) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  Run("d");
  done = true;
  slowly.join();
  close(reader);
  std::filesystem::remove(Path("TALMERK!.TXT"));
  Run("d");
  const std::string whole = ReadFile("TALMERK!.TXT");
  EXPECT_GT(whole.size(), 65536u);  // more than a pipe holds
  EXPECT_EQ(received.size(), whole.size());
  EXPECT_TRUE(received == whole);
}

// Blanks, tabs and line breaks all separate the tokens of a key script.
TEST_F(HostileFiles, NamesInAnyCase) {
  std::filesystem::create_directories(Path("game_4"));
  std::filesystem::create_directories(Path("Game_10"));
  WriteFile("game_4/talmerk.dat", Record(4, 4, 0, 1, 2));
  WriteFile("Game_10/TalMerk.Dat", Record(10, 10, 0, 1, 2) + Record(11, 11, 0, 1, 2));
  Run("4");
  EXPECT_EQ(unitTable.count, 1);
  Run("0");
  EXPECT_EQ(unitTable.count, 2);
  EXPECT_NE(Text(12, 63, 4), "    ");  // its date is listed
}


// A save into a folder whose clock steps in whole seconds (exFAT, many
// shares) or in two (FAT) can leave the folder's time as it stood at the
// last scan.
TEST_F(HostileFiles, ASaveWithinTheFolderClocksTickIsSeen) {
  struct timespec now;
  ASSERT_EQ(clock_gettime(CLOCK_REALTIME, &now), 0);
  for (const int slot : {1, 2}) {
    const std::string folder = "game_" + std::to_string(slot);
    SCOPED_TRACE(folder);
    std::filesystem::create_directories(Path(folder));
    // The start of this second, or of the one before as a two-second step.
    struct timespec tick[2] = {{now.tv_sec - (slot - 1), 0}, {now.tv_sec - (slot - 1), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path(folder).c_str(), tick, 0), 0);
    Run(std::to_string(slot));
    EXPECT_EQ(unitTable.count, 0);
    WriteFile(folder + "/talmerk.dat", Record(4, 4, 0, 1, 2));
    ASSERT_EQ(utimensat(AT_FDCWD, Path(folder).c_str(), tick, 0), 0);  // as the coarse clock left it
    Run(std::to_string(slot));
    EXPECT_EQ(unitTable.count, 1);
  }
}

}  // namespace
