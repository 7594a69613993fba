// The window's file watcher without a window: SDL's event queue alone, the
// slot files of a scratch game folder, and the input queue the viewer reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/backend.h"
#include "platform/pc_keys.h"
#include "platform/sdl/sdl_backend.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// One files-changed event: the files that changed, the one written last.
struct Change {
  std::uint16_t tags;
  std::uint8_t written;
  bool operator==(const Change&) const = default;
};

void PrintTo(const Change& change, std::ostream* out) {
  *out << "tags " << std::hex << change.tags << std::dec << " written " << int{change.written};
}

constexpr std::uint16_t Bit(int slot) { return static_cast<std::uint16_t>(1u << slot); }
constexpr Change Saved(int slot) { return {Bit(slot), static_cast<std::uint8_t>(slot)}; }
constexpr Change Unwritten(std::uint16_t tags) { return {tags, kNothingWritten}; }
constexpr std::uint16_t kEverySlot = 0x7FE;

// Threads of this process now.
int Threads() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/task")) count += entry.is_directory();
  return count;
}

class FileWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    threadsBefore = Threads();
    back = fs::current_path();
    char pattern[] = "/tmp/talmerk-watch-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    fs::current_path(dir);
  }

  void TearDown() override {
    DropWatches();
    EXPECT_EQ(Threads(), threadsBefore) << "the watcher's thread outlived its watches";
    fs::current_path(back);
    fs::remove_all(dir);
    SDL_Quit();
  }

  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }

  // The watches of the viewer: the slot number is the tag.
  static void WatchSlots() {
    for (unsigned slot = 1; slot <= 10; ++slot) {
      const std::string name = ".\\GAME_" + std::to_string(slot) + "\\TALMERK.DAT";
      WatchFile(std::span(name.c_str(), name.size() + 1), slot);
    }
  }

  // Each files-changed event until quiet long after the last; what the user
  // would see as reloads.
  static std::vector<Change> Changes(std::chrono::milliseconds quiet = 450ms) {
    std::vector<Change> changes;
    for (;;) {
      // ESC when nothing more has come for a while, as closing the window would.
      std::thread closer([quiet] {
        std::this_thread::sleep_for(quiet);
        SDL_Event close{};
        close.type = SDL_QUIT;
        SDL_PushEvent(&close);
      });
      const InputEvent event = ReadInput();
      closer.join();
      SDL_FlushEvent(SDL_QUIT);
      while (InputWaiting()) {
        const InputEvent more = ReadInput();
        if (more.kind == InputEvent::kFilesChanged) changes.push_back({more.tags, more.written});
      }
      if (event.kind == InputEvent::kKey && event.key == pc::kEscape) return changes;
      if (event.kind == InputEvent::kFilesChanged) changes.push_back({event.tags, event.written});
    }
  }

  // The changes as the viewer ends up after them: every file that changed,
  // and the one written last. (A busy machine may part a burst in two.)
  static Change Merged(const std::vector<Change>& changes) {
    Change merged{0, kNothingWritten};
    for (const Change& change : changes) {
      merged.tags |= change.tags;
      if (change.written != kNothingWritten) merged.written = change.written;
    }
    return merged;
  }

  int threadsBefore = 0;
  fs::path back;
  std::string dir;
};

TEST_F(FileWatch, EachKindOfChangeToASlotFile) {
  fs::create_directory("GAME_2");
  fs::create_directory("GAME_3");
  Write("GAME_3/TALMERK.DAT", "old");
  WatchSlots();
  struct Case {
    const char* what;
    void (*change)();
    Change merged;
  } cases[] = {
      {"created", [] { Write("GAME_2/TALMERK.DAT", "x"); }, Saved(2)},
      {"written", [] { Write("GAME_2/TALMERK.DAT", "y"); }, Saved(2)},
      // Both times, as touch sets them: a new modification time alone is a
      // write to the system.
      {"touched", [] { utimensat(AT_FDCWD, "GAME_3/TALMERK.DAT", nullptr, 0); }, Unwritten(Bit(3))},
      {"removed", [] { fs::remove("GAME_3/TALMERK.DAT"); }, Unwritten(Bit(3))},
      {"renamed into place", [] { fs::rename("GAME_2/TALMERK.DAT", "GAME_3/TALMERK.DAT"); }, {Bit(2) | Bit(3), 3}},
      {"another file beside it", [] { Write("GAME_3/OTHER.DAT", "z"); }, Unwritten(0)},
      {"a folder no slot has", [] { fs::create_directory("GAME_11"); }, Unwritten(0)},
      {"the report", [] { Write("TALMERK!.TXT", "lines\r\n"); }, Unwritten(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(Merged(Changes()), c.merged);
  }
}

TEST_F(FileWatch, SlotFoldersComingGoingAndRenamedInAnyCase) {
  WatchSlots();
  struct Case {
    const char* what;
    void (*change)();
    Change merged;
  } cases[] = {
      {"a folder made later", [] { fs::create_directory("game_7"); }, Unwritten(Bit(7))},
      {"its file", [] { Write("game_7/talmerk.dat", "x"); }, Saved(7)},
      {"the folder renamed", [] { fs::rename("game_7", "Game_7"); }, Unwritten(Bit(7))},
      {"its file after the rename", [] { Write("Game_7/talmerk.dat", "y"); }, Saved(7)},
      {"renamed to another slot, with its save", [] { fs::rename("Game_7", "GAME_8"); }, {Bit(7) | Bit(8), 8}},
      {"its file there", [] { Write("GAME_8/talmerk.dat", "z"); }, Saved(8)},
      {"removed", [] { fs::remove_all("GAME_8"); }, Unwritten(Bit(8))},
      {"made again", [] { fs::create_directories("GAME_8"); }, Unwritten(Bit(8))},
      {"and its file", [] { Write("GAME_8/TALMERK.DAT", "w"); }, Saved(8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(Merged(Changes()), c.merged);
  }
}

// A save written in pieces, as games write them, is one change, and it comes
// once the writer has closed the file; one that keeps the file open is one
// change too, its close another. Pieces are far closer together than the
// quiet time; a round in which the machine held the writer back longer than
// that says nothing and is written again.
TEST_F(FileWatch, ASaveWrittenInPiecesIsOneChangeOnceItIsDone) {
  fs::create_directory("GAME_1");
  WatchSlots();
  for (const bool closes : {true, false}) {
    SCOPED_TRACE(closes ? "closed" : "left open");
    for (int round = 0;; ++round) {
      ASSERT_LT(round, 5) << "the writer was held back in every round";
      std::atomic<bool> done{false}, slow{false};
      std::ofstream save("GAME_1/TALMERK.DAT", std::ios::binary | std::ios::trunc);
      std::thread writer([&] {
        auto last = std::chrono::steady_clock::now();
        for (int i = 0; i < 8; ++i) {
          std::this_thread::sleep_for(10ms);
          save << std::string(4096, static_cast<char>('a' + i)) << std::flush;
          const auto now = std::chrono::steady_clock::now();
          slow = slow || now - last > 45ms;
          last = now;
        }
        if (closes) save.close();
        done = true;
      });
      const std::vector<Change> changes = Changes();
      writer.join();
      if (!closes) {
        save.close();
        EXPECT_EQ(Changes(), std::vector<Change>{Unwritten(Bit(1))}) << "the close of a save already loaded";
      }
      if (slow) continue;
      ASSERT_TRUE(done);
      EXPECT_EQ(changes, std::vector<Change>{Saved(1)});
      break;
    }
  }
}

TEST_F(FileWatch, ABurstOfSavesIntoSeveralSlotsEndsOnTheLastOneWritten) {
  for (const int slot : {2, 5, 8}) fs::create_directory("GAME_" + std::to_string(slot));
  WatchSlots();
  for (const auto& order : {std::vector<int>{5, 8}, std::vector<int>{8, 2, 5}}) {
    std::uint16_t tags = 0;
    for (const int slot : order) {
      Write("GAME_" + std::to_string(slot) + "/TALMERK.DAT", "save");
      tags |= Bit(slot);
    }
    EXPECT_EQ(Merged(Changes()), (Change{tags, static_cast<std::uint8_t>(order.back())}));
  }
}

// A link among the slot folders is watched by what it is: removing it, or
// making what it points at a real folder, keeps every other watch.
TEST_F(FileWatch, LinkedSlotFoldersKeepEveryWatch) {
  fs::create_directory_symlink(".", "GAME_10");
  WatchSlots();
  fs::remove("GAME_10");
  EXPECT_EQ(Merged(Changes()), Unwritten(Bit(10)));
  fs::create_directory("GAME_1");
  Write("GAME_1/TALMERK.DAT", "x");
  EXPECT_EQ(Merged(Changes()), Saved(1)) << "the game folder's watch went with the link";

  // A loop of links, one of them then made a real folder.
  DropWatches();
  fs::remove_all("GAME_1");
  fs::create_directory_symlink("GAME_2", "GAME_1");
  fs::create_directory_symlink("GAME_1", "GAME_2");
  WatchSlots();
  fs::remove("GAME_2");
  fs::create_directory("GAME_2");
  EXPECT_EQ(Merged(Changes()).tags, Bit(1) | Bit(2));
  Write("GAME_1/TALMERK.DAT", "y");
  EXPECT_EQ(Merged(Changes()).tags, Bit(1) | Bit(2)) << "slot 1 is slot 2's file, through the link";
  EXPECT_TRUE(fs::exists("GAME_1/TALMERK.DAT"));
}

// The game folder deleted and made again at its path, as a game may do: the
// new one is where the viewer looks, and its saves are seen.
TEST_F(FileWatch, AGameFolderMadeAgainAtItsPathIsFollowed) {
  fs::create_directory("GAME_1");
  WatchSlots();
  fs::remove_all(dir);
  Changes();
  fs::create_directory(dir);
  EXPECT_EQ(Merged(Changes()), Unwritten(kEverySlot));
  EXPECT_TRUE(fs::equivalent(".", dir)) << "the current directory is not the new game folder";
  fs::create_directory("GAME_1");
  Write("GAME_1/TALMERK.DAT", "x");
  EXPECT_EQ(Merged(Changes()), Saved(1));
}

TEST_F(FileWatch, DroppedWatchesAndAFreshStartInAnotherFolder) {
  fs::create_directory("GAME_1");
  WatchSlots();
  const int watching = Threads();
  EXPECT_EQ(watching, threadsBefore + 1);
  DropWatches();
  EXPECT_EQ(Threads(), threadsBefore);
  Write("GAME_1/TALMERK.DAT", "x");
  EXPECT_EQ(Changes(), std::vector<Change>{}) << "a dropped watch still reported";

  // The viewer starting again in another game folder.
  fs::create_directories("other/GAME_1");
  fs::current_path("other");
  EnterGraphics();
  WatchSlots();
  EXPECT_EQ(Threads(), watching);
  Write("../GAME_1/TALMERK.DAT", "y");
  EXPECT_EQ(Changes(), std::vector<Change>{}) << "the folder left behind is still watched";
  Write("GAME_1/TALMERK.DAT", "z");
  EXPECT_EQ(Merged(Changes()), Saved(1));
  EnterGraphics();  // again with nothing watched
  EXPECT_EQ(Threads(), threadsBefore);
}

}  // namespace
