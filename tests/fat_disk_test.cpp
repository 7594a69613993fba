// The viewer on the window's file watcher with the game folder on real FAT
// and exFAT disks, disk images mounted through FUSE: their clocks step in
// two seconds and in whole ones, and they keep the letter case that names
// are written in. Saves in any case, of the same size, within one step of
// the clock, are each loaded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/sdl_backend.h"
#include "viewer/viewer.h"
#include "viewer/viewer_parts.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr auto kLoadLimit = 20s;  // for one save to be loaded, however busy the machine

// A save of 40 units, each variant different in every record and all of one
// size.
std::string Save(int variant) {
  std::string bytes;
  for (int i = 0; i < 40; ++i) {
    const char record[14] = {static_cast<char>(1 + i), static_cast<char>(1 + variant), static_cast<char>(i % 4),
                             0, 0, 0, 0, 0, 0, static_cast<char>(i % 3), static_cast<char>(variant % 20), 0, 0, 0};
    bytes.append(record, sizeof record);
  }
  return bytes;
}

std::string Table() { return std::string(reinterpret_cast<const char*>(unitTable.entries), 14 * unitTable.count); }

// Runs a shell command, its output kept for a failure's message; true when
// it exited with 0.
bool Shell(const std::string& command, std::string* output = nullptr) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return false;
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  if (output) *output = text;
  return pclose(pipe) == 0;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

struct Disk {
  const char* what;
  std::string make;   // makes the file system on IMAGE
  bool blockDevice;   // mounted from a loop device on the image
  std::string mount;  // mounts DEVICE (the image or its loop device) at MOUNT
};

void PrintTo(const Disk& disk, std::ostream* out) { *out << disk.what; }

class FatDisk : public ::testing::TestWithParam<Disk> {
 protected:
  void SetUp() override {
    if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "needs /dev/fuse to mount the disk images";
    char pattern[] = "/tmp/talmerk-disk-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch = pattern;
    image = scratch + "/disk.img";
    mountPoint = scratch + "/disk";
    fs::create_directory(mountPoint);
    std::string output;
    ASSERT_TRUE(Shell("truncate -s 32M " + Quoted(image) + " && " + Substituted(GetParam().make), &output)) << output;
    std::string device = image;
    if (GetParam().blockDevice) {
      if (!Shell("losetup --find --show " + Quoted(image), &loopDevice)) {
        loopDevice.clear();
        GTEST_SKIP() << "needs a loop device: exfat-fuse run as root mounts only block devices";
      }
      while (!loopDevice.empty() && loopDevice.back() == '\n') loopDevice.pop_back();
      device = loopDevice;
    }
    std::string command = GetParam().mount;
    command.replace(command.find("DEVICE"), 6, Quoted(device));
    ASSERT_TRUE(Shell(Substituted(command), &output)) << output;
    mounted = true;
    // The game folder the viewer keeps between runs, here and not in the user's settings.
    setenv("XDG_CONFIG_HOME", (scratch + "/settings").c_str(), 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    back = fs::current_path();
    fs::create_directory(mountPoint + "/Game");
    fs::current_path(mountPoint + "/Game");
  }

  // Always, whatever failed: nothing of the test stays open, mounted or on
  // the disk.
  void TearDown() override {
    if (!back.empty()) {
      DropWatches();
      CloseAllFiles();
      fs::current_path(back);
      SDL_Quit();
      unsetenv("XDG_CONFIG_HOME");
    }
    if (mounted) {
      std::string output;
      EXPECT_TRUE(Shell("fusermount -u " + Quoted(mountPoint), &output) ||
                  Shell("fusermount -u -z " + Quoted(mountPoint), &output))
          << output;
    }
    if (!loopDevice.empty()) Shell("losetup -d " + Quoted(loopDevice));
    if (!scratch.empty()) {
      // The FUSE program may still be writing the image back as it ends.
      std::error_code error;
      for (int tries = 0; tries < 100 && fs::exists(scratch, error); ++tries) {
        fs::remove_all(scratch, error);
        if (error) std::this_thread::sleep_for(50ms);
      }
      EXPECT_FALSE(fs::exists(scratch, error)) << scratch;
    }
  }

  std::string Substituted(std::string command) const {
    for (const auto& [name, value] : {std::pair{"IMAGE", image}, std::pair{"MOUNT", mountPoint}})
      for (std::size_t at; (at = command.find(name)) != std::string::npos;) command.replace(at, std::strlen(name), Quoted(value));
    return command;
  }

  std::string scratch, image, mountPoint, loopDevice;
  bool mounted = false;
  fs::path back;
};

// A game's saves, one after another as fast as the viewer loads them: into
// the selected slot, the first making the file, then the same size again
// and again within the clock's step, and into other slots whose names have
// other cases.
TEST_P(FatDisk, EverySaveIsLoaded) {
  fs::create_directory("game_1");
  fs::create_directory("Game_2");
  struct Save {
    const char* path;
    int variant;
  } saves[] = {
      {"game_1/talmerk.dat", 1},  // made
      {"game_1/talmerk.dat", 2},  // the same size, within the step
      {"game_1/talmerk.dat", 3},
      {"Game_2/TalMerk.Dat", 4},  // made in another slot
      {"Game_2/TalMerk.Dat", 5},
      {"game_1/talmerk.dat", 6},  // back in the first
  };
  ViewerStart();
  std::mutex shown;
  std::vector<std::string> tables;  // after each change the watch told of, each table once
  std::atomic<bool> timedOut{false};
  std::thread game([&] {
    for (const Save& save : saves) {
      const std::string bytes = ::Save(save.variant);
      std::ofstream(save.path, std::ios::binary | std::ios::trunc) << bytes;
      const auto loaded = [&] {
        const std::lock_guard<std::mutex> lock(shown);
        return !tables.empty() && tables.back() == bytes;
      };
      const auto limit = Clock::now() + kLoadLimit;
      while (!loaded() && Clock::now() < limit) std::this_thread::sleep_for(5ms);
      if (!loaded()) {
        timedOut = true;
        break;
      }
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  for (;;) {
    const InputEvent event = ReadInput();
    if (!ViewerHandle(event)) break;
    if (event.kind != InputEvent::kFilesChanged) continue;
    const std::lock_guard<std::mutex> lock(shown);
    if (tables.empty() || tables.back() != Table()) tables.push_back(Table());
  }
  game.join();
  EXPECT_FALSE(timedOut) << "save " << tables.size() + 1 << " was not loaded";
  ASSERT_EQ(tables.size(), std::size(saves));
  for (std::size_t i = 0; i < std::size(saves); ++i)
    EXPECT_TRUE(tables[i] == ::Save(saves[i].variant)) << "save " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Disks, FatDisk,
    ::testing::Values(Disk{"FAT", TALMERK_MKFS_FAT " -F 16 IMAGE", false, TALMERK_FUSEFAT " -o rw+ DEVICE MOUNT"},
                      Disk{"exFAT", TALMERK_MKFS_EXFAT " IMAGE", true, TALMERK_MOUNT_EXFAT " DEVICE MOUNT"}),
    [](const ::testing::TestParamInfo<Disk>& info) { return std::string(info.param.what); });

}  // namespace
