// talmerk.exe under Wine on a private X server, driven with real key and
// pointer events, compared with talmerk-replay for the same input. Run by
// CI's Windows stage: TALMERK_EXE names the program, TALMERK_HOLD_FILE the
// Windows program that holds a save as a game does (tests/hold_file.cpp),
// WINEPREFIX a prefix made for the run.
#include "tests/session.h"  // before Xlib, whose macros clash with GoogleTest
#include "tests/png_reader.h"
#include "tests/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <thread>

#include "platform/backend.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr char kWine[] = "/usr/lib/wine/wine64";  // Debian's wine64 package

Display*& x11 = suiteDisplay;

// Wine's own hints stay out of the logs, and nothing outlives a test that died.
void PrepareWine() {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  setenv("WINEDEBUG", "-all", 1);
}

// The program's mapped window whose title begins with "TALMERK - ", or 0.
Window WaitForTalmerkWindow() {
  return WaitForTopLevelWindow(x11, [](const std::string& title, const XWindowAttributes& attributes) {
    return title.rfind("TALMERK - ", 0) == 0 && attributes.width >= kScreenWidth;
  });
}

// The file's bytes, or "<missing>".
std::string WholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
}

// Waits until the window shows expected; returns how long that took, or -1 s.
std::chrono::milliseconds WaitForPicture(Window window, const std::vector<std::uint8_t>& expected,
                                         std::chrono::milliseconds limit = 10s) {
  const auto start = Clock::now();
  while (Clock::now() - start < limit) {
    if (Grab(x11, window).rgb == expected)
      return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    std::this_thread::sleep_for(10ms);
  }
  return -1s;
}

class WineWindow : public WindowSuite {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(std::getenv("TALMERK_EXE"), nullptr) << "TALMERK_EXE names the program under test";
    ASSERT_NE(std::getenv("WINEPREFIX"), nullptr) << "WINEPREFIX names the Wine prefix of this run";
    WindowSuite::SetUpTestSuite();
  }

  void SetUp() override {
    WindowSuite::SetUp();
    // Windows ignores the case of names: a slot folder in lower case is found.
    std::filesystem::rename(Path("GAME_2"), Path("game_2"));
  }

  void TearDown() override {
    if (talmerk > 0) Wait(talmerk, 1ms);
    ScratchGame::TearDown();
  }

  void StartTalmerk() {
    talmerk = Spawn({kWine, std::getenv("TALMERK_EXE")}, dir, Path("talmerk.log"), PrepareWine);
    window = WaitForTalmerkWindow();
    ASSERT_NE(window, 0u) << "no window";
    ASSERT_EQ(Command({"xdotool", "windowfocus", "--sync", std::to_string(window)}), 0);
  }

  // What talmerk-replay shows for tokens in a copy of this game folder; its
  // report, if any, lands in report, and its screenshot file in png.
  // change, if given, is made to the copy's files first.
  std::vector<std::uint8_t> Replay(const std::string& tokens, std::string* report = nullptr,
                                   const std::function<void(const std::string& copy)>& change = {},
                                   std::string* png = nullptr) {
    const std::string copy = dir + "-replay";
    std::filesystem::remove_all(copy);
    std::filesystem::copy(dir, copy, std::filesystem::copy_options::recursive);
    // The slot list shows the files' times: the copy's must be the same.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
      std::filesystem::last_write_time(std::filesystem::path(copy) / std::filesystem::relative(entry.path(), dir),
                                       std::filesystem::last_write_time(entry.path()));
    std::filesystem::remove(copy + "/TALMERK!.TXT");
    if (change) change(copy);
    EXPECT_EQ(Wait(Spawn({TALMERK_REPLAY, "--dir", copy, "--keys", tokens, "--screenshot", copy + "/shot.png"}, "",
                         "/dev/null"),
                   20s),
              0);
    const std::vector<std::uint8_t> rgb = ReadPngRgb(copy + "/shot.png");
    if (report) *report = WholeFile(copy + "/TALMERK!.TXT");
    if (png) *png = WholeFile(copy + "/shot.png");
    std::filesystem::remove_all(copy);
    return rgb;
  }

  // The centre of screen pixel (x, y) in the window.
  void Click(int x, int y) {
    const Picture shown = Grab(x11, window);
    ASSERT_GT(shown.scale, 0);
    const int atX = shown.left + x * shown.scale + shown.scale / 2;
    const int atY = shown.top + y * shown.scale + shown.scale / 2;
    ASSERT_EQ(Command({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(atX),
                       std::to_string(atY), "click", "1"}),
              0);
  }

  int Leave(const std::string& key) {
    EXPECT_EQ(Command({"xdotool", "key", "--window", std::to_string(window), key}), 0);
    const int status = Wait(talmerk, 10s);
    talmerk = -1;
    return status;
  }

  pid_t talmerk = -1;
  Window window = 0;
};

TEST_F(WineWindow, KeysAndClicksGiveTheReplaysPictureAndReport) {
  StartTalmerk();
  std::string folder = "Z:" + dir;
  std::replace(folder.begin(), folder.end(), '/', '\\');
  EXPECT_EQ(WindowName(x11, window), "TALMERK - " + folder);
  ASSERT_EQ(Command({"xdotool", "key", "--delay", "40", "2", "Next", "Prior", "7", "Right", "Right", "Right",
                     "Down", "KP_Down", "Left"}),
            0);
  Click(150, 100);
  ASSERT_EQ(Command({"xdotool", "key", "--delay", "40", "d", "F10", "2"}), 0);
  std::string report;
  const std::vector<std::uint8_t> expected =
      Replay("2 PGDN PGUP 7 RIGHT RIGHT RIGHT DOWN DOWN LEFT CLICK:150,100 d F10 2", &report);
  ASSERT_FALSE(expected.empty());
  EXPECT_GE(WaitForPicture(window, expected).count(), 0) << "the window differs from the replay's screenshot";
  EXPECT_EQ(Leave("Escape"), 0) << ReadFile("talmerk.log");
  EXPECT_EQ(ReadFile("TALMERK!.TXT"), report);
  EXPECT_NE(report, "");
}

TEST_F(WineWindow, EscAndAltF4LeaveWithStatusZero) {
  for (const char* key : {"Escape", "alt+F4"}) {
    SCOPED_TRACE(key);
    StartTalmerk();
    EXPECT_EQ(Leave(key), 0) << ReadFile("talmerk.log");
  }
  EXPECT_EQ(ReadFile("talmerk.log"), "");
}

TEST_F(WineWindow, ASlotFileRewrittenWhileShownIsOnTheScreenWithinASecond) {
  StartTalmerk();
  ASSERT_EQ(Command({"xdotool", "key", "3"}), 0);
  ASSERT_GE(WaitForPicture(window, Replay("3")).count(), 0);
  // As the game saves: the file written anew in a few writes.
  const std::string units = ReadFile("GAME_5/TALMERK.DAT");
  const std::vector<std::uint8_t> expected = Replay("3", nullptr, [&](const std::string& copy) {
    std::filesystem::copy_file(copy + "/GAME_5/TALMERK.DAT", copy + "/GAME_3/TALMERK.DAT",
                               std::filesystem::copy_options::overwrite_existing);
  });
  ASSERT_NE(Grab(x11, window).rgb, expected);
  {
    std::ofstream out(Path("GAME_3/TALMERK.DAT"), std::ios::binary | std::ios::trunc);
    for (std::size_t at = 0; at < units.size(); at += 140) {
      out.write(units.data() + at, static_cast<std::streamsize>(std::min<std::size_t>(140, units.size() - at)));
      out.flush();
    }
  }
  const auto took = WaitForPicture(window, expected, 3s);
  EXPECT_GE(took.count(), 0) << "the new save is not on the screen";
  EXPECT_LT(took, 1s);
  std::printf("the new save was on the screen after %lld ms\n", static_cast<long long>(took.count()));

  // A slot folder made after the start is watched as well.
  ASSERT_EQ(Command({"xdotool", "key", "0"}), 0);
  ASSERT_GE(WaitForPicture(window, Replay("0")).count(), 0);
  const std::vector<std::uint8_t> slot10 = Replay("0", nullptr, [](const std::string& copy) {
    std::filesystem::create_directory(copy + "/GAME_10");
    std::filesystem::copy_file(copy + "/GAME_5/TALMERK.DAT", copy + "/GAME_10/TALMERK.DAT");
  });
  std::filesystem::create_directory(Path("Game_10"));
  std::this_thread::sleep_for(300ms);  // the folder first, alone
  std::filesystem::copy_file(Path("GAME_5/TALMERK.DAT"), Path("Game_10/TALMERK.DAT"));
  EXPECT_GE(WaitForPicture(window, slot10, 3s).count(), 0) << "the save in the new slot folder is not shown";
  EXPECT_EQ(Leave("Escape"), 0) << ReadFile("talmerk.log");
}

// The game saves into another slot than the one shown: that slot is on the
// panels, as the replay's CHANGED:N puts it there.
TEST_F(WineWindow, ASaveIntoAnotherSlotPutsThatSlotOnThePanels) {
  StartTalmerk();
  ASSERT_EQ(Command({"xdotool", "key", "--delay", "40", "3", "Right"}), 0);
  ASSERT_GE(WaitForPicture(window, Replay("3 RIGHT")).count(), 0);
  std::filesystem::copy_file(Path("GAME_5/TALMERK.DAT"), Path("GAME_7/TALMERK.DAT"),
                             std::filesystem::copy_options::overwrite_existing);
  const auto saved = Clock::now();
  const std::vector<std::uint8_t> expected = Replay("3 RIGHT CHANGED:7");
  EXPECT_GE(WaitForPicture(window, expected).count(), 0) << "slot 7 is not on the panels";
  EXPECT_LT(Clock::now() - saved, 1s);
  std::string title;
  EXPECT_TRUE(WaitForSaveFollowedTitle(x11, window, 7, title)) << title;
  EXPECT_EQ(Leave("Escape"), 0) << ReadFile("talmerk.log");
}

// A game that holds its save shared with nobody while it writes it: the
// picture stays until the file is let go, then the whole save is loaded; D
// meanwhile gets the whole save too, not an empty report.
TEST_F(WineWindow, ASaveHeldByTheGameIsLoadedOnceItIsLetGo) {
  ASSERT_NE(std::getenv("TALMERK_HOLD_FILE"), nullptr) << "TALMERK_HOLD_FILE names the program that holds a save";
  StartTalmerk();
  const std::vector<std::uint8_t> before = Replay("");
  ASSERT_GE(WaitForPicture(window, before).count(), 0);
  const pid_t game = Spawn(
      {kWine, std::getenv("TALMERK_HOLD_FILE"), "GAME_1\\TALMERK.DAT", "GAME_5\\TALMERK.DAT", "1500"}, dir,
      Path("game.log"), PrepareWine);
  for (const auto end = Clock::now() + 20s; ReadFile("game.log").find("holding") == std::string::npos;) {
    ASSERT_LT(Clock::now(), end) << "the game did not begin its save";
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(Command({"xdotool", "key", "d"}), 0);
  // What the window shows until the game has let the file go.
  std::vector<std::vector<std::uint8_t>> pictures;
  int status = 0;
  for (const auto end = Clock::now() + 20s; waitpid(game, &status, WNOHANG) == 0 && Clock::now() < end;)
    pictures.push_back(Indices(Grab(x11, window).rgb));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the game's save failed";
  std::string report;
  const std::vector<std::uint8_t> expected = Replay("d", &report);
  EXPECT_GE(WaitForPicture(window, expected).count(), 0) << "the save let go is not on the screen";
  // The old picture, D's code perhaps shown, or the whole new save: never
  // empty panels.
  const auto kept = [&](const std::vector<std::uint8_t>& picture) {
    return SameButKeyCode(picture, Indices(before)) || SameButKeyCode(picture, Indices(expected));
  };
  EXPECT_TRUE(std::all_of(pictures.begin(), pictures.end(), kept))
      << "the picture was not kept while the game held its save";
  EXPECT_EQ(Leave("Escape"), 0) << ReadFile("talmerk.log");
  EXPECT_NE(report, "");
  EXPECT_EQ(ReadFile("TALMERK!.TXT"), report);
}

// A folder dropped while a load waits for a save the game holds: the load,
// and the report that D began, finish in the folder they began in; only then
// does the viewer start again in the folder dropped.
TEST_F(WineWindow, ADropWhileALoadWaitsTakesEffectAfterTheLoad) {
  ASSERT_NE(std::getenv("TALMERK_HOLD_FILE"), nullptr) << "TALMERK_HOLD_FILE names the program that holds a save";
  std::filesystem::create_directories(Path("other/GAME_1"));
  std::filesystem::copy_file(Path("GAME_5/TALMERK.DAT"), Path("other/GAME_1/TALMERK.DAT"));
  std::filesystem::copy_file(Path("GAME_1/TALMERK.DAT"), Path("save.dat"));
  std::string report;
  Replay("d", &report);
  ASSERT_EQ(Wait(Spawn({TALMERK_REPLAY, "--dir", Path("other"), "--screenshot", Path("other.png")}, "", "/dev/null"),
                 20s),
            0);
  const std::vector<std::uint8_t> other = ReadPngRgb(Path("other.png"));
  StartTalmerk();
  // The game writes slot 1 again, the same units, and holds it 3 s halfway.
  const pid_t game = Spawn({kWine, std::getenv("TALMERK_HOLD_FILE"), "GAME_1\\TALMERK.DAT", "save.dat", "3000"},
                           dir, Path("game.log"), PrepareWine);
  for (const auto end = Clock::now() + 20s; ReadFile("game.log").find("holding") == std::string::npos;) {
    ASSERT_LT(Clock::now(), end) << "the game did not begin its save";
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(Command({"xdotool", "key", "d"}), 0);
  EXPECT_TRUE(DropFile(x11, window, Path("other"))) << "the drop was not taken";
  std::string folder = "Z:" + dir + "/other";
  std::replace(folder.begin(), folder.end(), '/', '\\');
  const std::string title = "TALMERK - " + folder;
  EXPECT_EQ(WaitForTitle(x11, window, title), title);
  EXPECT_GE(WaitForPicture(window, other).count(), 0) << "the window differs from the replay in the folder dropped";
  EXPECT_EQ(Wait(game, 20s), 0) << "the game's save failed";
  EXPECT_EQ(Leave("Escape"), 0) << ReadFile("talmerk.log");
  EXPECT_NE(report, "");
  EXPECT_TRUE(ReadFile("TALMERK!.TXT") == report) << "the report has other units than its folder's:\n"
                                                   << ReadFile("TALMERK!.TXT");
  EXPECT_EQ(ReadFile("other/TALMERK!.TXT"), "<missing>");
}

// A save that never ends is read as it stands once a wait for it has reached
// its limit, and the title says so, after a slot key and in the notice of D.
TEST_F(WineWindow, ASaveThatNeverEndsIsShownAsItStands) {
  StartTalmerk();
  const EndlessSave save(Path("GAME_1/TALMERK.DAT"));
  ASSERT_EQ(Command({"xdotool", "key", "1"}), 0);
  const std::string unfinished = "TALMERK - the save shown is still being written";
  EXPECT_EQ(WaitForTitle(x11, window, unfinished), unfinished);
  ASSERT_EQ(Command({"xdotool", "key", "d"}), 0);
  const std::string report = "TALMERK - report being written to ";
  const std::string told = WaitForTitle(x11, window, report, false);
  EXPECT_TRUE(told.ends_with("\\TALMERK!.TXT, from a save still being written")) << told;
  EXPECT_EQ(Leave("Escape"), 0) << ReadFile("talmerk.log");
}

// The key-code readout after the key help, once it shows code.
std::string WaitForKeyCode(Window window, const std::string& code) {
  const std::vector<std::uint8_t> rgb = WaitForText(x11, window, 14, 60, code);
  return rgb.empty() ? "" : TextOf(Indices(rgb).data(), 14, 60, 2);
}

TEST_F(WineWindow, KeysReachTheViewerAsOnThePc) {
  StartTalmerk();
  struct Case {
    const char* key;
    const char* code;
  } cases[] = {
      {"ctrl+a", "1 "},   {"ctrl+z", "1A"},     {"alt+x", "2D"},       {"Tab", "9 "},    {"BackSpace", "8 "},
      {"F1", "3B"},       {"F10", "44"},        {"F11", "85"},         {"F12", "86"},    {"Home", "47"},
      {"Insert", "52"},   {"Delete", "53"},     {"KP_Home", "47"},     {"KP_Delete", "53"}, {"space", "20"},
      {"Return", "D "},   {"KP_Enter", "D "},   {"adiaeresis", "84"},  {"End", "4F"},    {"shift+a", "41"},
      {"ctrl+Return", "A "}, {"ctrl+bracketright", "1D"}, {"alt+1", "78"}, {"Print", "9 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Command({"xdotool", "key", c.key}), 0);
    // Each key follows a Tab, so that a key that shows nothing cannot pass.
    EXPECT_EQ(WaitForKeyCode(window, c.code), c.code);
    EXPECT_EQ(Command({"xdotool", "key", "Tab"}), 0);
    EXPECT_EQ(WaitForKeyCode(window, "9 "), "9 ");
  }
  // With NumLock on the keypad types digits, and with Shift moves again.
  EXPECT_EQ(Command({"xdotool", "key", "Num_Lock", "KP_7"}), 0);
  EXPECT_EQ(WaitForKeyCode(window, "37"), "37");
  EXPECT_EQ(Command({"xdotool", "key", "shift+KP_7"}), 0);
  EXPECT_EQ(WaitForKeyCode(window, "47"), "47");
  EXPECT_EQ(Command({"xdotool", "key", "Num_Lock"}), 0);
  EXPECT_EQ(Leave("Escape"), 0) << ReadFile("talmerk.log");
}

// The number row selects the slots where the layout has other characters on
// it (AZERTY), with or without Shift; where it has the digits, it types what
// the layout types: Shift with it is no slot key.
TEST_F(WineWindow, TheNumberRowGivesItsDigitsWhereTheLayoutHasNone) {
  struct Press {
    const char* key;
    const char* code;
    const char* token;
  };
  const struct {
    const char* layout;
    std::vector<Press> presses;
  } layouts[] = {
      {"us", {{"2", "32", "2"}, {"shift+1", "21", "!"}, {"shift+2", "40", "@"}, {"shift+0", "29", ")"}}},
      {"fr",
       // (xdotool types é and à under Wine on keys of its own.)
       {{"quotedbl", "33", "3"}, {"parenleft", "35", "5"}, {"shift+quotedbl", "33", "3"}, {"a", "61", "a"}}},
      {"de", {{"3", "33", "3"}, {"shift+1", "21", "!"}, {"shift+3", "15", "0x15"}, {"shift+0", "3D", "="}}},
  };
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.layout);
    ASSERT_EQ(Command({"setxkbmap", "-display", displayName, layout.layout}), 0);
    StartTalmerk();
    std::string tokens;
    for (const Press& press : layout.presses) {
      SCOPED_TRACE(press.key);
      EXPECT_EQ(Command({"xdotool", "key", press.key}), 0);
      EXPECT_EQ(WaitForKeyCode(window, press.code), press.code);
      // A Tab after each, so that a key that shows nothing cannot pass.
      EXPECT_EQ(Command({"xdotool", "key", "Tab"}), 0);
      EXPECT_EQ(WaitForKeyCode(window, "9 "), "9 ");
      tokens += std::string(press.token) + " TAB ";
    }
    EXPECT_GE(WaitForPicture(window, Replay(tokens)).count(), 0) << "the window differs from the replay's screenshot";
    EXPECT_EQ(Leave("Escape"), 0) << ReadFile("talmerk.log");
  }
  EXPECT_EQ(Command({"setxkbmap", "-display", displayName, "us"}), 0);
}

// The Pictures folder of the prefix's one user besides Public.
std::filesystem::path PicturesOfThePrefix() {
  std::filesystem::path pictures;
  for (const auto& user : std::filesystem::directory_iterator(std::filesystem::path(std::getenv("WINEPREFIX")) /
                                                              "drive_c/users"))
    if (user.path().filename() != "Public") pictures = user.path() / "Pictures";
  return pictures;
}

TEST_F(WineWindow, PrintScreenSavesThePictureInPictures) {
  const std::filesystem::path pictures = PicturesOfThePrefix();
  ASSERT_TRUE(std::filesystem::is_directory(pictures)) << pictures;
  auto shots = [&] {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(pictures))
      if (entry.path().filename().string().rfind("talmerk-", 0) == 0) found.push_back(entry.path());
    return found;
  };
  // Ctrl+F5 too, for desktops that keep PrintScreen for themselves.
  for (const char* key : {"Print", "ctrl+F5"}) {
    SCOPED_TRACE(key);
    for (const auto& old : shots()) std::filesystem::remove(old);
    StartTalmerk();
    ASSERT_EQ(Command({"xdotool", "key", "--delay", "40", "4", "Right", key}), 0);
    // The title says so once the file is written and closed.
    const std::string title = WaitForTitle(x11, window, "TALMERK - screenshot saved as ", false);
    EXPECT_EQ(title.rfind("TALMERK - screenshot saved as ", 0), 0u) << title;
    const std::vector<std::filesystem::path> saved = shots();
    ASSERT_EQ(saved.size(), 1u);
    const std::string name = saved[0].filename().string();
    EXPECT_EQ(name.size(), std::string("talmerk-YYYYMMDD-HHMMSS.png").size()) << name;
    EXPECT_NE(WindowName(x11, window).find(name), std::string::npos) << WindowName(x11, window);
    std::string replayed;
    EXPECT_EQ(ReadPngRgb(saved[0].string()), Replay("4 RIGHT", nullptr, {}, &replayed));
    // The one encoder of every build: the very bytes of the replay's file.
    EXPECT_TRUE(WholeFile(saved[0].string()) == replayed) << "not the replay's file byte for byte";
    // The next key gives the title back.
    EXPECT_EQ(Command({"xdotool", "key", "Tab"}), 0);
    EXPECT_EQ(WaitForKeyCode(window, "9 "), "9 ");
    EXPECT_EQ(WindowName(x11, window).find("screenshot"), std::string::npos);
    EXPECT_EQ(Leave("Escape"), 0) << ReadFile("talmerk.log");
    std::filesystem::remove(saved[0]);
  }
}

// A picture never takes the place of a file: a name taken gets -2, -3 and so
// on; on a full disk nothing the user had is touched, and the title gives the
// system's reason.
TEST_F(WineWindow, PrintScreenNeverReplacesAFile) {
  // Pictures leads to a folder of the test's for the while.
  const std::filesystem::path pictures = PicturesOfThePrefix();
  ASSERT_TRUE(std::filesystem::is_symlink(pictures)) << pictures << " is no link to a host folder";
  struct PicturesBack {
    std::filesystem::path link, target;
    ~PicturesBack() {
      std::filesystem::remove(link);
      std::filesystem::create_directory_symlink(target, link);
    }
  } back{pictures, std::filesystem::read_symlink(pictures)};
  const std::string folder = Path("Pictures");
  std::filesystem::create_directory(folder);
  std::filesystem::remove(pictures);
  std::filesystem::create_directory_symlink(folder, pictures);
  const SmallDisk disk(folder);
  TakenPictureNames names(folder, Path("outside"));

  StartTalmerk();
  ASSERT_EQ(Command({"xdotool", "key", "--delay", "40", "4", "Right", "Print", "Print"}), 0);
  const std::vector<std::string> saved = names.WaitForAdded(2);
  ASSERT_EQ(saved.size(), 2u) << WindowName(x11, window);
  std::string replayed;
  Replay("4 RIGHT", nullptr, {}, &replayed);
  for (const std::string& name : saved) {
    EXPECT_EQ(name.size(), std::string("talmerk-YYYYMMDD-HHMMSS-2.png").size()) << name;
    EXPECT_TRUE(name.ends_with("-2.png") || name.ends_with("-3.png")) << name;
    EXPECT_TRUE(WholeFile(folder + "/" + name) == replayed) << name << " is not the replay's file";
  }
  const std::string title = WaitForTitle(x11, window, "TALMERK - screenshot saved as ", false);
  EXPECT_TRUE(title.ends_with("\\" + saved[1])) << title;
  EXPECT_TRUE(names.Unchanged()) << "a file or link was touched";

  if (disk.mounted) {
    names.FillUp();
    EXPECT_EQ(Command({"xdotool", "key", "Print"}), 0);
    // Wine's words for ERROR_DISK_FULL.
    EXPECT_EQ(WaitForTitle(x11, window, "TALMERK - screenshot not saved: Disk full"),
              "TALMERK - screenshot not saved: Disk full");
    EXPECT_EQ(names.Added(), std::vector<std::string>{});
    EXPECT_TRUE(names.Unchanged()) << "a file or link was touched";
  } else {
    std::cout << "[   NOTE   ] no full disk: only root may mount a small one\n";
  }
  EXPECT_EQ(Leave("Escape"), 0) << ReadFile("talmerk.log");
}

TEST_F(WineWindow, TheFolderArgumentAndATitleThatSaysWhereItLooks) {
  std::filesystem::create_directory(Path("empty"));
  talmerk = Spawn({kWine, std::getenv("TALMERK_EXE"), "empty"}, dir, Path("talmerk.log"), PrepareWine);
  window = WaitForTalmerkWindow();
  ASSERT_NE(window, 0u);
  std::string folder = "Z:" + dir + "/empty";
  std::replace(folder.begin(), folder.end(), '/', '\\');
  EXPECT_EQ(WindowName(x11, window), "TALMERK - " + folder + kNoSaveFoldersHint);
  // A slot folder the game makes later takes the note away, without a key.
  std::filesystem::create_directory(Path("empty/game_4"));
  EXPECT_EQ(WaitForTitle(x11, window, "TALMERK - " + folder), "TALMERK - " + folder);
  EXPECT_EQ(Leave("Escape"), 0) << ReadFile("talmerk.log");

  // From elsewhere, pointed at the game folder: its slots are shown.
  talmerk = Spawn({kWine, std::getenv("TALMERK_EXE"), dir}, Path("empty"), Path("talmerk.log"), PrepareWine);
  window = WaitForTalmerkWindow();
  ASSERT_NE(window, 0u);
  EXPECT_GE(WaitForPicture(window, Replay("")).count(), 0);
  EXPECT_EQ(Leave("Escape"), 0) << ReadFile("talmerk.log");

  WriteFile("not-a-folder", {1});
  EXPECT_EQ(Wait(Spawn({kWine, std::getenv("TALMERK_EXE"), "not-a-folder"}, dir, Path("talmerk.log"), PrepareWine), 20s), 2);
  // A Windows text stream.
  EXPECT_EQ(ReadFile("talmerk.log"), "talmerk: not-a-folder is no game folder, slot folder or slot file\r\n");
}

// A file dropped on talmerk.exe starts it with the file as the argument and
// no console to print on, as start /unix starts it: a file that means no
// game folder is told in a message box, which a long path does not widen
// past the screen, and the program ends once it is read.
TEST_F(WineWindow, AWrongFileDroppedOnTheProgramIsToldInAMessageBox) {
  // A path of over 300 characters, without a blank, in a folder name as long
  // as Linux takes.
  std::string longFolder = std::string(250, 'f') + "/" + std::string(60, 'g');
  std::filesystem::create_directories(Path(longFolder));
  for (const std::string& name : {std::string("not-a-folder"), longFolder + "/not-a-folder"}) {
    SCOPED_TRACE(name.size());
    WriteFile(name, {1});
    talmerk = Spawn({kWine, "start", "/wait", "/unix", std::getenv("TALMERK_EXE"), Path(name)}, dir,
                    Path("talmerk.log"), PrepareWine);
    int width = 0;
    const Window box = WaitForTopLevelWindow(x11, [&width](const std::string& title, const XWindowAttributes& a) {
      width = a.width;
      return title == "TALMERK";
    });
    ASSERT_NE(box, 0u) << "no message box";
    EXPECT_LT(width, 800);
    ASSERT_EQ(Command({"xdotool", "windowfocus", "--sync", std::to_string(box)}), 0);
    ASSERT_EQ(Command({"xdotool", "key", "Return"}), 0);
    EXPECT_EQ(Wait(talmerk, 20s), 2);
    talmerk = 0;
    EXPECT_EQ(ReadFile("talmerk.log"), "");
  }
}

// A start without an argument in a folder without save folders opens the
// game folder of the run before; a slot file or slot folder as the argument
// (a file dropped on talmerk.exe comes so) opens its game folder.
TEST_F(WineWindow, TheKeptFolderAndASlotFileAsTheArgument) {
  std::filesystem::create_directory(Path("empty"));
  // As in a prefix that never had it: the folder is made when needed.
  const char* prefix = std::getenv("WINEPREFIX");
  ASSERT_NE(prefix, nullptr);
  for (const auto& user : std::filesystem::directory_iterator(std::string(prefix) + "/drive_c/users"))
    std::filesystem::remove_all(user.path() / "AppData" / "Roaming");
  std::string game = "Z:" + dir;
  std::replace(game.begin(), game.end(), '/', '\\');
  const std::vector<std::uint8_t> expected = Replay("");
  const auto start = [&](const std::vector<std::string>& arguments, const std::string& folder) {
    SCOPED_TRACE(folder + (arguments.empty() ? "" : " " + arguments[0]));
    std::vector<std::string> argv{kWine, std::getenv("TALMERK_EXE")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    talmerk = Spawn(argv, folder, Path("talmerk.log"), PrepareWine);
    window = WaitForTalmerkWindow();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(WindowName(x11, window), "TALMERK - " + game);
    EXPECT_GE(WaitForPicture(window, expected).count(), 0);
    EXPECT_EQ(Leave("Escape"), 0) << ReadFile("talmerk.log");
  };
  start({}, dir);
  start({}, Path("empty"));
  start({Path("GAME_3/TALMERK.DAT")}, Path("empty"));
  start({"..\\game_2\\talmerk.dat"}, Path("empty"));
  start({Path("GAME_5")}, "/");
}

// D says in the title where the report is being written, or why it cannot
// be, until the next key.
TEST_F(WineWindow, DIntoAReadOnlyFolderSaysSoInTheTitle) {
  StartTalmerk();
  std::string report = "Z:" + Path("TALMERK!.TXT");
  std::replace(report.begin(), report.end(), '/', '\\');
  std::string folder = "Z:" + dir;
  std::replace(folder.begin(), folder.end(), '/', '\\');
  ASSERT_EQ(Command({"xdotool", "key", "d"}), 0);
  EXPECT_EQ(WaitForTitle(x11, window, "TALMERK - report being written to " + report),
            "TALMERK - report being written to " + report);
  ASSERT_EQ(Command({"xdotool", "key", "Tab"}), 0);
  EXPECT_EQ(WaitForTitle(x11, window, "TALMERK - " + folder), "TALMERK - " + folder);
  std::filesystem::remove(Path("TALMERK!.TXT"));
  {
    ReadOnlyFolder readOnly(dir);
    // Wine's server makes the files, and as root only the immutable attribute holds it back.
    if (geteuid() == 0 && !readOnly.ForRootToo()) GTEST_SKIP() << "cannot make a folder read-only for root here";
    ASSERT_EQ(Command({"xdotool", "key", "d"}), 0);
    const std::string refused = WaitForTitle(x11, window, "TALMERK - report not written: " + report + ": ", false);
    EXPECT_GT(refused.size(), ("TALMERK - report not written: " + report + ": ").size()) << refused;
    ASSERT_EQ(Command({"xdotool", "key", "Tab"}), 0);
    EXPECT_EQ(WaitForTitle(x11, window, "TALMERK - " + folder), "TALMERK - " + folder);
  }
  EXPECT_EQ(Leave("Escape"), 0) << ReadFile("talmerk.log");
  EXPECT_EQ(ReadFile("TALMERK!.TXT"), "<missing>");
}

// A folder past MAX_PATH, given as a \\?\ path, is named in the title too.
TEST_F(WineWindow, TheTitleNamesAFolderWhosePathPassesMaxPath) {
  std::string deep = Path("deep");
  while (deep.size() < 300) deep += "/" + std::string(60, 'd');
  std::filesystem::create_directories(deep);
  std::string folder = "Z:" + deep;
  std::replace(folder.begin(), folder.end(), '/', '\\');
  talmerk = Spawn({kWine, std::getenv("TALMERK_EXE"), "\\\\?\\" + folder}, dir, Path("talmerk.log"), PrepareWine);
  window = WaitForTalmerkWindow();
  ASSERT_NE(window, 0u);
  EXPECT_EQ(WindowName(x11, window), "TALMERK - " + folder + kNoSaveFoldersHint);
  EXPECT_EQ(Leave("Escape"), 0) << ReadFile("talmerk.log");
}

// A folder or a slot file dropped on the window: the viewer starts again in
// the game folder it stands for; any other file changes nothing.
TEST_F(WineWindow, ADropStartsTheViewerAgainInItsGameFolder) {
  std::filesystem::create_directory(Path("empty"));
  WriteFile("notes.txt", {1});
  talmerk = Spawn({kWine, std::getenv("TALMERK_EXE"), "empty"}, dir, Path("talmerk.log"), PrepareWine);
  window = WaitForTalmerkWindow();
  ASSERT_NE(window, 0u);
  std::string game = "Z:" + dir;
  std::replace(game.begin(), game.end(), '/', '\\');
  const std::string empty = "TALMERK - " + game + "\\empty" + kNoSaveFoldersHint;
  ASSERT_EQ(WindowName(x11, window), empty);
  struct Case {
    std::string dropped, title;
  } cases[] = {
      {Path("game_2/TALMERK.DAT"), "TALMERK - " + game},
      {Path("empty"), empty},
      {Path("notes.txt"), empty},
      {Path("game_2"), "TALMERK - " + game},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dropped);
    EXPECT_TRUE(DropFile(x11, window, c.dropped)) << "the drop was not taken";
    EXPECT_EQ(WaitForTitle(x11, window, c.title), c.title);
  }
  EXPECT_GE(WaitForPicture(window, Replay("")).count(), 0);
  EXPECT_EQ(Leave("Escape"), 0) << ReadFile("talmerk.log");
}

// Ctrl+O shows its code and opens the system's folder dialog in the folder
// looked at; the folder typed there is opened as a dropped one is.
TEST_F(WineWindow, CtrlOOpensTheFolderChosenInTheSystemsDialog) {
  std::filesystem::create_directory(Path("empty"));
  talmerk = Spawn({kWine, std::getenv("TALMERK_EXE"), "empty"}, dir, Path("talmerk.log"), PrepareWine);
  window = WaitForTalmerkWindow();
  ASSERT_NE(window, 0u);
  ASSERT_EQ(Command({"xdotool", "windowfocus", "--sync", std::to_string(window)}), 0);
  std::string game = "Z:" + dir;
  std::replace(game.begin(), game.end(), '/', '\\');
  ASSERT_EQ(Command({"xdotool", "key", "ctrl+o"}), 0);
  EXPECT_EQ(WaitForKeyCode(window, "F "), "F ");
  const Window dialog = WaitForTopLevelWindow(
      x11, [](const std::string& title, const XWindowAttributes&) { return title == "TALMERK: the game folder"; });
  ASSERT_NE(dialog, 0u) << "no folder dialog";
  ASSERT_EQ(Command({"xdotool", "windowfocus", "--sync", std::to_string(dialog)}), 0);
  ASSERT_EQ(Command({"xdotool", "type", "--delay", "20", game}), 0);
  ASSERT_EQ(Command({"xdotool", "key", "Return"}), 0);
  EXPECT_EQ(WaitForTitle(x11, window, "TALMERK - " + game), "TALMERK - " + game);
  EXPECT_GE(WaitForPicture(window, Replay("")).count(), 0);
  ASSERT_EQ(Command({"xdotool", "windowfocus", "--sync", std::to_string(window)}), 0);
  EXPECT_EQ(Leave("Escape"), 0) << ReadFile("talmerk.log");
}

TEST_F(WineWindow, AltEnterCoversTheScreenAndComesBack) {
  StartTalmerk();
  const std::vector<std::uint8_t> start = Replay("");
  ASSERT_GE(WaitForPicture(window, start).count(), 0);
  ASSERT_EQ(Grab(x11, window).scale, 2);  // on 1600 by 1000, three times is too wide
  ASSERT_EQ(Command({"xdotool", "key", "alt+Return"}), 0);
  auto sized = [&](int width, int height) {
    const auto end = Clock::now() + 5s;
    for (;;) {
      const Window found = WaitForTalmerkWindow();
      XWindowAttributes attributes;
      if ((found && XGetWindowAttributes(x11, found, &attributes) && attributes.width == width &&
           attributes.height == height) ||
          Clock::now() > end)
        return found;
      std::this_thread::sleep_for(20ms);
    }
  };
  window = sized(1600, 1000);
  ASSERT_NE(window, 0u);
  EXPECT_GE(WaitForPicture(window, start).count(), 0) << "the picture is not shown whole";
  const Picture covering = Grab(x11, window);
  EXPECT_EQ(covering.scale, 2);
  EXPECT_EQ(covering.left, (1600 - 1280) / 2);
  ASSERT_EQ(Command({"xdotool", "key", "alt+Return"}), 0);
  window = sized(1280, 700);
  ASSERT_NE(window, 0u);
  EXPECT_GE(WaitForPicture(window, start).count(), 0);
  EXPECT_EQ(Leave("Escape"), 0) << ReadFile("talmerk.log");
}

}  // namespace
