// The window's file watcher without a window: SDL's event queue alone, the
// slot files of a scratch game folder, and the input queue the viewer reads.
#include <gtest/gtest.h>
#include <unistd.h>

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

  // The tags of each files-changed event until quiet long after the last
  // event; what the user would see as reloads.
  static std::vector<std::uint16_t> Changes(std::chrono::milliseconds quiet = 450ms) {
    std::vector<std::uint16_t> changes;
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
        if (more.kind == InputEvent::kFilesChanged) changes.push_back(more.tags);
      }
      if (event.kind == InputEvent::kKey && event.key == pc::kEscape) return changes;
      if (event.kind == InputEvent::kFilesChanged) changes.push_back(event.tags);
    }
  }

  int threadsBefore = 0;
  fs::path back;
  std::string dir;
};

constexpr std::uint16_t Bit(int slot) { return static_cast<std::uint16_t>(1u << slot); }

TEST_F(FileWatch, EachKindOfChangeToASlotFile) {
  fs::create_directory("GAME_2");
  fs::create_directory("GAME_3");
  Write("GAME_3/TALMERK.DAT", "old");
  WatchSlots();
  struct Case {
    const char* what;
    void (*change)();
    std::vector<std::uint16_t> changes;
  } cases[] = {
      {"created", [] { Write("GAME_2/TALMERK.DAT", "x"); }, {Bit(2)}},
      {"written", [] { Write("GAME_2/TALMERK.DAT", "y"); }, {Bit(2)}},
      {"touched", [] { fs::last_write_time("GAME_3/TALMERK.DAT", fs::file_time_type::clock::now() - 1h); }, {Bit(3)}},
      {"removed", [] { fs::remove("GAME_3/TALMERK.DAT"); }, {Bit(3)}},
      {"renamed into place", [] { fs::rename("GAME_2/TALMERK.DAT", "GAME_3/TALMERK.DAT"); }, {Bit(2) | Bit(3)}},
      {"another file beside it", [] { Write("GAME_3/OTHER.DAT", "z"); }, {}},
      {"a folder no slot has", [] { fs::create_directory("GAME_11"); }, {}},
      {"the report", [] { Write("TALMERK!.TXT", "lines\r\n"); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(Changes(), c.changes);
  }
}

TEST_F(FileWatch, SlotFoldersComingGoingAndRenamedInAnyCase) {
  WatchSlots();
  struct Case {
    const char* what;
    void (*change)();
    std::vector<std::uint16_t> changes;
  } cases[] = {
      {"a folder made later", [] { fs::create_directory("game_7"); }, {Bit(7)}},
      {"its file", [] { Write("game_7/talmerk.dat", "x"); }, {Bit(7)}},
      {"the folder renamed", [] { fs::rename("game_7", "Game_7"); }, {Bit(7)}},
      {"its file after the rename", [] { Write("Game_7/talmerk.dat", "y"); }, {Bit(7)}},
      {"renamed to another slot", [] { fs::rename("Game_7", "GAME_8"); }, {Bit(7) | Bit(8)}},
      {"its file there", [] { Write("GAME_8/talmerk.dat", "z"); }, {Bit(8)}},
      {"removed", [] { fs::remove_all("GAME_8"); }, {Bit(8)}},
      {"made again", [] { fs::create_directories("GAME_8"); }, {Bit(8)}},
      {"and its file", [] { Write("GAME_8/TALMERK.DAT", "w"); }, {Bit(8)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(Changes(), c.changes);
  }
}

TEST_F(FileWatch, ABurstOfWritesIsOneChangeAfterTheLast) {
  fs::create_directory("GAME_1");
  WatchSlots();
  const auto start = std::chrono::steady_clock::now();
  std::ofstream save("GAME_1/TALMERK.DAT", std::ios::binary);
  for (int i = 0; i < 8; ++i) {
    save << "fourteen bytes" << std::flush;
    std::this_thread::sleep_for(50ms);
  }
  save.close();
  Write("GAME_5/TALMERK.DAT", "");  // no folder, no file, no change
  const auto written = std::chrono::steady_clock::now();
  // The first event is the one burst, and it comes after the last write.
  std::thread closer([] {
    std::this_thread::sleep_for(1s);
    SDL_Event close{};
    close.type = SDL_QUIT;
    SDL_PushEvent(&close);
  });
  const InputEvent event = ReadInput();
  const auto arrived = std::chrono::steady_clock::now();
  closer.join();
  SDL_FlushEvent(SDL_QUIT);
  EXPECT_EQ(event.kind, InputEvent::kFilesChanged);
  EXPECT_EQ(event.tags, Bit(1));
  EXPECT_GE(arrived - written, 150ms) << "not held back until the burst was over";
  EXPECT_LT(arrived - written, 500ms);
  EXPECT_GT(written - start, 350ms);
  ClearInput();
  EXPECT_EQ(Changes(), std::vector<std::uint16_t>{});
}

TEST_F(FileWatch, DroppedWatchesAndAFreshStartInAnotherFolder) {
  fs::create_directory("GAME_1");
  WatchSlots();
  const int watching = Threads();
  EXPECT_EQ(watching, threadsBefore + 1);
  DropWatches();
  EXPECT_EQ(Threads(), threadsBefore);
  Write("GAME_1/TALMERK.DAT", "x");
  EXPECT_EQ(Changes(), std::vector<std::uint16_t>{}) << "a dropped watch still reported";

  // The viewer starting again in another game folder.
  fs::create_directories("other/GAME_1");
  fs::current_path("other");
  EnterGraphics();
  WatchSlots();
  EXPECT_EQ(Threads(), watching);
  Write("../GAME_1/TALMERK.DAT", "y");
  EXPECT_EQ(Changes(), std::vector<std::uint16_t>{}) << "the folder left behind is still watched";
  Write("GAME_1/TALMERK.DAT", "z");
  EXPECT_EQ(Changes(), std::vector<std::uint16_t>{Bit(1)});
  EnterGraphics();  // again with nothing watched
  EXPECT_EQ(Threads(), threadsBefore);
}

}  // namespace
