// The viewer on the window's file watcher, without a window: saves written as
// games write them are loaded once and whole, and a load asked for while a
// save is being written (a slot key, D) waits for it.
//
// A writer's pieces come far closer together than the quiet time after
// which a save counts as done. A round in which the machine held the writer
// back longer than that says nothing, and is written again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/backend.h"
#include "platform/pc_keys.h"
#include "platform/sdl/sdl_backend.h"
#include "viewer/viewer.h"
#include "viewer/viewer_parts.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr auto kHeldBack = 45ms;  // a writer's gap past this may look like the end of its save
constexpr int kRounds = 5;

// A save of units units, each record different, so that any part of it
// loaded differs from the whole.
std::string Save(int units, int variant) {
  std::string bytes;
  for (int i = 0; i < units; ++i) {
    const char record[14] = {static_cast<char>(1 + i % 63), static_cast<char>(1 + (i / 63 + variant) % 63),
                             static_cast<char>(i % 4), 0, 0, 0, 0, 0, 0, static_cast<char>(i % 3),
                             static_cast<char>(i % 20), 0, 0, 0};
    bytes.append(record, sizeof record);
  }
  return bytes;
}

// The save as the viewer's unit table holds it once loaded whole.
std::string TableOf(const std::string& save) {
  std::string kept;
  for (std::size_t at = 0; at + 14 <= save.size() && kept.size() < 14 * kTableCapacity; at += 14)
    kept.append(save, at, 14);
  return kept;
}

std::string Table() { return std::string(reinterpret_cast<const char*>(unitTable.entries), 14 * unitTable.count); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// A writer that writes a save as a game does and tells whether the machine
// held it back between two of its writes.
class Writer {
 public:
  explicit Writer(const char* path) : fd(open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644)) { last = Clock::now(); }
  ~Writer() { Close(); }
  void Write(const std::string& bytes) {
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    Mark();
  }
  void Pause(std::chrono::microseconds gap) {
    std::this_thread::sleep_for(gap);
    Mark();
  }
  void Close() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  bool heldBack = false;

 private:
  void Mark() {
    const auto now = Clock::now();
    heldBack = heldBack || now - last > kHeldBack;
    last = now;
  }
  int fd;
  Clock::time_point last;
};

class LiveUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    back = fs::current_path();
    char pattern[] = "/tmp/talmerk-live-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    fs::current_path(dir);
    fs::create_directory("GAME_1");
    std::ofstream("GAME_1/TALMERK.DAT", std::ios::binary) << Save(30, 0);
  }

  void TearDown() override {
    DropWatches();
    CloseAllFiles();
    fs::current_path(back);
    fs::remove_all(dir);
    SDL_Quit();
  }

  // Starts the viewer, runs write in a thread of its own, and hands the
  // viewer every event until quiet long after the writer ended; the unit
  // table after each live update. false when the writer was held back.
  static bool LoadsWhile(const std::function<void(Writer&)>& write, std::vector<std::string>& loads) {
    loads.clear();
    ViewerStart();
    std::atomic<bool> heldBack{false};
    std::thread writer([&] {
      Writer save("GAME_1/TALMERK.DAT");
      write(save);
      save.Close();
      heldBack = save.heldBack;
      // ESC when nothing more has come for a while after the save.
      std::this_thread::sleep_for(450ms);
      SDL_Event close{};
      close.type = SDL_QUIT;
      SDL_PushEvent(&close);
    });
    for (;;) {
      const InputEvent event = ReadInput();
      if (!ViewerHandle(event)) break;
      if (event.kind == InputEvent::kFilesChanged) loads.push_back(Table());
    }
    writer.join();
    SDL_Init(SDL_INIT_EVENTS);  // leaving ends SDL; the next round needs it
    return !heldBack;
  }

  fs::path back;
  std::string dir;
};

TEST_F(LiveUpdate, ASaveWrittenInPiecesIsLoadedOnceAndWhole) {
  const std::string save = Save(1000, 1);
  struct Case {
    const char* what;
    std::size_t piece;
    std::chrono::microseconds gap;
    bool closes;
  } cases[] = {
      {"a record per write", 14, 0us, true},
      {"4 KB pieces, 2 ms apart", 4096, 2ms, true},
      {"4 KB pieces, 18 ms apart, as DOSBox at full speed", 4096, 18ms, true},
      {"4 KB pieces, 2 ms apart, the file left open", 4096, 2ms, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> loads;
    int round = 0;
    while (!LoadsWhile(
        [&](Writer& writer) {
          for (std::size_t at = 0; at < save.size(); at += c.piece) {
            if (at > 0) writer.Pause(c.gap);
            writer.Write(save.substr(at, c.piece));
          }
          // A writer that keeps its file lets it go only after the viewer
          // has loaded it.
          if (!c.closes) std::this_thread::sleep_for(450ms);
        },
        loads))
      ASSERT_LT(++round, kRounds) << "the writer was held back in every round";
    if (!c.closes) loads.pop_back();  // the close that followed, loaded again
    ASSERT_EQ(loads.size(), 1u) << "not loaded once";
    EXPECT_TRUE(loads[0] == TableOf(save)) << loads[0].size() / 14 << " units loaded";
  }
}

// D, or a slot key, while the selected slot's save is being written: the
// report and the table get the whole save, never the part written so far.
TEST_F(LiveUpdate, AKeyDuringASaveWaitsForIt) {
  const std::string save = Save(23, 2);
  struct Case {
    const char* what;
    std::size_t first;  // written before the key, after the file is cut
    std::uint8_t key;
  } cases[] = {
      {"D after half of it", save.size() / 2, 'd'},
      {"D after the file was cut", 0, 'd'},
      {"the slot's digit after half of it", save.size() / 2, '1'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int round = 0;; ++round) {
      ASSERT_LT(round, kRounds) << "the writer was held back in every round";
      fs::remove("TALMERK!.TXT");
      ViewerStart();
      std::atomic<bool> begun{false}, heldBack{false};
      std::thread game([&] {
        Writer writer("GAME_1/TALMERK.DAT");
        writer.Write(save.substr(0, c.first));
        begun = true;
        writer.Pause(10ms);
        writer.Write(save.substr(c.first));
        writer.Close();
        heldBack = writer.heldBack;
      });
      while (!begun) std::this_thread::yield();
      ViewerHandle({InputEvent::kKey, c.key, 0, 0, 0});
      const std::string table = Table();
      game.join();
      ViewerHandle({InputEvent::kKey, pc::kEscape, 0, 0, 0});
      CloseAllFiles();
      SDL_Init(SDL_INIT_EVENTS);
      if (heldBack) continue;
      EXPECT_TRUE(table == TableOf(save)) << table.size() / 14 << " units loaded";
      if (c.key != 'd') break;
      const std::string report = ReadAll("TALMERK!.TXT");
      // The report of the whole save, as D gives it afterwards.
      ViewerStart();
      ViewerHandle({InputEvent::kKey, 'd', 0, 0, 0});
      ViewerHandle({InputEvent::kKey, pc::kEscape, 0, 0, 0});
      CloseAllFiles();
      SDL_Init(SDL_INIT_EVENTS);
      EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 23);
      EXPECT_EQ(report, ReadAll("TALMERK!.TXT"));
      break;
    }
  }
}

}  // namespace
