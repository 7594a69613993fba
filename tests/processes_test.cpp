// The two programs as processes: their command lines and messages, the
// replay past the file-size limit, with a relative screenshot path, and on a
// hangup.
#include "tests/session.h"
#include "tests/x_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

namespace {

using namespace std::chrono_literals;

using HostileProcess = ScratchGame;

// Help and version texts that cannot be written, and arguments that would
// break a message over several lines.
TEST_F(HostileProcess, FailuresOfTheCommandLineSayOneLine) {
  // Where the child's standard output goes. kLog leaves it as Spawn set it up, kFullDisk makes
  // writes fail with "No space left on device", and kReaderLeft makes them fail with "Broken
  // pipe".
  enum Output { kLog, kFullDisk, kReaderLeft };
  // In the table a literal such as "\x9B" "31mb" is split because a hex escape takes in every hex
  // digit that follows, so the 3 and the 1 would become part of it.
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    Output out;
    int status;
    // Only a part of the message; it may stand anywhere in the log's one line.
    const char* says;
  } cases[] = {
      {"version to a full disk", {TALMERK_INSTALLED, "--version"}, kFullDisk, 1,
       "talmerk: cannot write to standard output: No space left on device"},
      {"help to a full disk", {TALMERK_INSTALLED, "--help"}, kFullDisk, 1,
       "talmerk: cannot write to standard output: No space left on device"},
      {"version into a pipe whose reader left", {TALMERK_INSTALLED, "--version"}, kReaderLeft, 1,
       "talmerk: cannot write to standard output: Broken pipe"},
      {"replay version to a full disk", {TALMERK_REPLAY, "--version"}, kFullDisk, 1,
       "talmerk-replay: cannot write to standard output: No space left on device"},
      {"replay help to a full disk", {TALMERK_REPLAY, "--help"}, kFullDisk, 1,
       "talmerk-replay: cannot write to standard output: No space left on device"},
      {"replay help into a pipe whose reader left", {TALMERK_REPLAY, "--help"}, kReaderLeft, 1,
       "talmerk-replay: cannot write to standard output: Broken pipe"},
      {"help and more", {TALMERK_INSTALLED, "--help", "extra"}, kLog, 2, "unexpected argument 'extra'"},
      {"version and more", {TALMERK_INSTALLED, "--version", "extra"}, kLog, 2, "unexpected argument 'extra'"},
      {"a line break in an argument", {TALMERK_INSTALLED, "--bo\ngus"}, kLog, 2, "'--bo\\x0Agus'"},
      {"a file that is no slot file", {TALMERK_INSTALLED, Path("GAME_1/NOTES.TXT")}, kLog, 2,
       "GAME_1/NOTES.TXT is no game folder, slot folder or slot file"},
      {"a slot file that is not there", {TALMERK_INSTALLED, Path("GAME_2/TALMERK.DAT")}, kLog, 2,
       "GAME_2/TALMERK.DAT: No such file or directory"},
      {"replay: a line break in an option", {TALMERK_REPLAY, "--x\ny"}, kLog, 2, "--x\\x0Ay"},
      {"replay: a line break in the folder", {TALMERK_REPLAY, "--dir", "no\nsuch"}, kLog, 1,
       "cannot enter no\\x0Asuch: No such file or directory"},
      {"replay: a vertical tab in a key token", {TALMERK_REPLAY, "--keys", "UP NO\vPE"}, kLog, 2, "NO\\x0BPE"},
      {"a C1 control in UTF-8", {TALMERK_INSTALLED, "--a\xC2\x9B" "31mb"}, kLog, 2, "'--a\\xC2\\x9B31mb'"},
      {"a C1 control byte", {TALMERK_INSTALLED, "--a\x9B" "31mb"}, kLog, 2, "'--a\\x9B31mb'"},
      {"a name in UTF-8", {TALMERK_INSTALLED, "--\xD1\x80\xC5\x9B"}, kLog, 2, "'--\xD1\x80\xC5\x9B'"},
  };
  // NOTES.TXT exists, so its refusal is about what it is and not about its absence. GAME_2 is not
  // made, so its slot file is truly missing.
  std::filesystem::create_directories(Path("GAME_1"));
  WriteFile("GAME_1/NOTES.TXT", {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Output out = c.out;
    // Only standard output is replaced here. The message about the failed write must therefore
    // reach the log by another stream.
    const int status = Wait(Spawn(c.argv, dir, Path("log"), [out] {
                              int fds[2];
                              if (out == kFullDisk) dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
                              if (out == kReaderLeft && pipe(fds) == 0) {
                                // With the read end closed, a write raises SIGPIPE or fails with
                                // EPIPE. The case expects an ordinary exit with status 1, so the
                                // program must not die of the signal.
                                close(fds[0]);
                                dup2(fds[1], STDOUT_FILENO);
                              }
                            }),
                            10s);
    EXPECT_EQ(status, c.status);
    const std::string log = ReadFile("log");
    EXPECT_TRUE(IsOneLine(log)) << log;
    EXPECT_NE(log.find(c.says), std::string::npos) << log;
  }
}

// Past the file-size limit a report is cut short, as on a full disk; the
// program goes on, and the next report that fits is written whole.
TEST_F(HostileProcess, ReplayGoesOnPastTheFileSizeLimit) {
  std::filesystem::create_directories(Path("GAME_1"));
  WriteUnits(Path("GAME_1/TALMERK.DAT"), 2700);
  WriteSlot(2, Record(5, 5, 0, 1, 2) + Record(6, 7, 1, 0, 0));
  // Both reference reports are made without the limit. Slot 1's must exceed 10240 bytes or nothing
  // would be cut; slot 2 holds just two records.
  Run("d");
  const std::string slot1 = ReadFile("TALMERK!.TXT");
  ASSERT_GT(slot1.size(), 10240u);
  Run("2 d");
  const std::string slot2 = ReadFile("TALMERK!.TXT");
  struct Case {
    const char* keys;
    std::string report;
  } cases[] = {{"d", slot1.substr(0, 10240)}, {"d 2 d", slot2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Removes the report of the run before, which could otherwise pass for this one's.
    std::filesystem::remove(Path("TALMERK!.TXT"));
    EXPECT_EQ(Wait(Spawn({TALMERK_REPLAY, "--keys", c.keys}, dir, Path("log"), FileSizeLimit(10240)), 10s), 0);
    EXPECT_EQ(ReadFile("log"), "");
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing thousands of bytes.
    EXPECT_TRUE(ReadFile("TALMERK!.TXT") == c.report);
  }
}

// A relative screenshot path is taken from where the program was started;
// a picture that cannot be written leaves no file and says why.
TEST_F(HostileProcess, TheScreenshotGoesWhereItWasMeantOrNowhere) {
  std::filesystem::create_directories(Path("start"));
  std::filesystem::create_directories(Path("game"));
  std::filesystem::create_directories(Path("game/GAME_1"));
  // One screenshot path below is also the name of this save, relative to the game folder. If the
  // path were taken from there, the picture would overwrite the save, so its bytes are compared
  // after each case.
  const std::vector<std::uint8_t> save = Record(10, 10, 0, 1, 2);
  WriteFile("game/GAME_1/TALMERK.DAT", save);
  const std::string game = Path("game");
  const std::string gone = Path("start/gone");
  struct Case {
    const char* what;
    std::string screenshot;
    std::function<void()> prepare;  // runs in the start directory
    int status;
    const char* says;  // in the one line of the message
    bool replaced;     // start/shot.png is the new picture
  } cases[] = {
      {"relative, from the start directory", "shot.png", {}, 0, "", true},
      {"relative, with the start directory gone", "GAME_1/TALMERK.DAT",
       [gone] {
         // The process enters a directory and then removes it, so its working directory no longer
         // has a name. The path is absolute, so rmdir still finds it after chdir. Status 126 is
         // expected by no case and so shows that the preparation itself failed.
         mkdir(gone.c_str(), 0755);
         if (chdir(gone.c_str()) != 0 || rmdir(gone.c_str()) != 0) _exit(126);
       },
       1, "GAME_1/TALMERK.DAT", false},
      {"into a missing folder", Path("nowhere/shot.png"), {}, 1, "shot.png: No such file or directory", false},
      {"past the file-size limit", "shot.png", FileSizeLimit(1024), 1, "shot.png: File too large", false},
  };
  std::uintmax_t pictureSize = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written again for each case, since a successful one replaces it.
    WriteFile("start/shot.png", {'o', 'l', 'd'});
    const int status = Wait(Spawn({TALMERK_REPLAY, "--dir", game, "--keys", "RIGHT", "--screenshot", c.screenshot},
                                  Path("start"), Path("log"), c.prepare),
                            10s);
    EXPECT_EQ(status, c.status);
    const std::string log = ReadFile("log");
    if (c.status == 0) {
      EXPECT_EQ(log, "");
    } else {
      EXPECT_TRUE(IsOneLine(log)) << log;
      EXPECT_NE(log.find(c.says), std::string::npos) << log;
    }
    EXPECT_TRUE(ReadFile("game/GAME_1/TALMERK.DAT") == std::string(save.begin(), save.end()));
    // A picture here would mean that the relative path was taken from the folder given with --dir.
    EXPECT_FALSE(std::filesystem::exists(Path("game/shot.png")));
    // No half-written picture is left anywhere, nor the old one replaced by one.
    std::vector<std::string> start;
    for (const auto& entry : std::filesystem::directory_iterator(Path("start")))
      start.push_back(entry.path().filename().string());
    // The log lies outside this folder, so a second entry could only be a leftover, such as a
    // temporary file or the directory that should be gone.
    EXPECT_EQ(start, std::vector<std::string>{"shot.png"});
    const std::string shot = ReadFile("start/shot.png");
    // A new picture is known by the first four bytes of the PNG signature; the old content has
    // three characters, so substr returns it whole.
    EXPECT_EQ(shot.substr(0, 4), c.replaced ? "\x89PNG" : "old");
    if (c.replaced) pictureSize = shot.size();
  }
  // The size comes from the case that succeeds. A picture of 1024 bytes or fewer would never meet
  // the limit set above.
  EXPECT_GT(pictureSize, 1024u) << "the picture fits under the limit: that case proves nothing";
}

// A closed terminal does not cut a replay's report short.
TEST_F(HostileProcess, ReplayFinishesItsRunOnAHangup) {
  std::filesystem::create_directories(Path("GAME_1"));
  WriteUnits(Path("GAME_1/TALMERK.DAT"), 200000);
  Run("d");
  const std::string whole = ReadFile("TALMERK!.TXT");
  std::filesystem::remove(Path("TALMERK!.TXT"));
  // Into a FIFO that this test reads: the hangup comes while the report is
  // still being written, however fast the machine.
  ASSERT_EQ(mkfifo(Path("TALMERK!.TXT").c_str(), 0644), 0);
  const int reader = open(Path("TALMERK!.TXT").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const pid_t replay = Spawn({TALMERK_REPLAY, "--keys", "d"}, dir, Path("log"));
  bool hungUp = false;
  const std::string report = ReadReportHangingUp(reader, replay, hungUp);
  close(reader);
  EXPECT_TRUE(hungUp);
  EXPECT_EQ(Wait(replay, 20s), 0);
  EXPECT_EQ(report.size(), whole.size());
  EXPECT_TRUE(report == whole);
}

// The display going away ends the window program as Xlib ends it, with
// status 1, not with an abort for the watch's thread still running, nor
// for the server's with --serve.
TEST_F(HostileProcess, TheDisplayGoingAwayEndsTheWindowWithoutAnAbort) {
  WriteSlot(1, Record(5, 5, 0, 1, 2));
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{TALMERK_INSTALLED}, {TALMERK_INSTALLED, "--serve", "--port", "0"}}) {
    SCOPED_TRACE(command.size());
    const pid_t server = StartXvfb("800x600x24");
    ASSERT_GT(server, 0) << "Xvfb did not start";
    Display* x11 = XOpenDisplay(displayName.c_str());
    ASSERT_NE(x11, nullptr);
    const pid_t talmerk = Spawn(command, dir, Path("log"));
    const bool shown = WaitForWindowOf(x11, talmerk) != 0;
    XCloseDisplay(x11);
    kill(server, SIGKILL);
    Wait(server, 5s);
    ASSERT_TRUE(shown) << "no window";
    EXPECT_EQ(Wait(talmerk, 10s), 1);
    EXPECT_EQ(ReadFile("log").find("terminate"), std::string::npos) << ReadFile("log");
  }
}

}  // namespace
