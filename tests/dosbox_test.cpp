// TALMERK.COM and the DOS test programs (tests/dos) in Debian's DOSBox, each
// test with its own Xvfb and DOSBox: keys typed with XTEST into DOSBox's
// window, the screen taken with DOSBox's screenshot key (which writes the
// picture as a PNG file) and compared pixel for pixel with talmerk-replay's
// for the same keys, or with the test scene drawn into the array of the
// other builds; reports and files byte for byte. Run by CI's dos stage:
// TALMERK_DOS_DIR names the DOS build's folder, which holds the programs.
#include "tests/session.h"  // before Xlib, whose macros clash with GoogleTest
#include "tests/png_reader.h"
#include "tests/x_session.h"

#include <signal.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "platform/backend.h"
#include "tests/dos/scene.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The file's bytes, or "<missing>".
std::string WholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
}

// The program's screen as a PNG file holds it: red, green, blue by pixel.
std::vector<std::uint8_t> RgbOf(const std::uint8_t* indices) {
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i)
    rgb.insert(rgb.end(), {kPalette[indices[i]].r, kPalette[indices[i]].g, kPalette[indices[i]].b});
  return rgb;
}

int DifferingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return -1;
  int differing = 0;
  for (std::size_t i = 0; i < a.size(); i += 3) differing += !std::equal(&a[i], &a[i] + 3, &b[i]);
  return differing;
}

// The key of a replay token on the X server, for xdotool.
std::string KeyName(const std::string& token) {
  static const std::pair<const char*, const char*> kNamed[] = {
      {"UP", "Up"},     {"DOWN", "Down"},   {"LEFT", "Left"},   {"RIGHT", "Right"}, {"PGUP", "Prior"},
      {"PGDN", "Next"}, {"ESC", "Escape"},  {"ENTER", "Return"}, {"F1", "F1"},     {"F10", "F10"},
  };
  for (const auto& [name, key] : kNamed)
    if (token == name) return key;
  if (token.size() == 1 && std::isupper(static_cast<unsigned char>(token[0])))
    return "shift+" + std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(token[0]))));
  return token;
}

std::vector<std::string> Split(const std::string& tokens) {
  std::vector<std::string> words;
  std::istringstream in(tokens);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string Join(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

class DosBox : public ScratchGame {
 protected:
  void SetUp() override {
    ScratchGame::SetUp();
    const char* build = std::getenv("TALMERK_DOS_DIR");
    ASSERT_NE(build, nullptr) << "TALMERK_DOS_DIR names the folder of the DOS build";
    programs = build;
    ASSERT_TRUE(xServer.Start("1024x768x24")) << "no private X server";
    x11 = xServer.x11;
    // DOSBox's configuration, keys, log and screenshots, beside the game.
    box = dir + "-dosbox";
    captures = box + "/captures";
    fs::create_directories(captures);
  }

  void TearDown() override {
    if (dosbox > 0) {
      kill(dosbox, SIGTERM);
      Wait(dosbox, 10s);
    }
    xServer.Stop();
    fs::remove_all(box);
    ScratchGame::TearDown();
  }

  // The game folder with the demo's slots, one folder in lower case as a
  // host may have it.
  void UseDemo() {
    fs::copy(TALMERK_DEMO_DIR, dir, fs::copy_options::recursive);
    fs::rename(Path("GAME_2"), Path("game_2"));
  }

  // DOSBox with the game folder as drive C:, running program (NAME.COM of
  // the DOS build) there, or the commands given; after them DOSBox waits
  // for a key, or ends at once when leave is set.
  void Start(const std::string& program, const std::string& machine, bool leave = false,
             const std::string& commands = "") {
    CopyProgram(program);
    WriteKeyMap();
    std::ofstream(box + "/dosbox.conf") << "[sdl]\nfullscreen=false\noutput=surface\nusescancodes=false\nmapperfile="
                                        << box << "/keys.map\n"
                                    "[dosbox]\nmachine=" << machine << "\ncaptures=" << captures
                                 << "\n[render]\naspect=false\nscaler=none\nframeskip=0\n"
                                    "[cpu]\ncore=normal\ncycles=" << cycles
                                 << "\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[sblaster]\nsbtype=none\n"
                                    "[gus]\ngus=false\n[midi]\nmpu401=none\n[dos]\nkeyboardlayout=none\n"
                                    "[autoexec]\nmount c \""
                                 << dir << "\"\nc:\n" << (commands.empty() ? program + ".COM\n" : commands)
                                        << (leave ? "" : "pause\n") << "exit\n";
    dosbox = Spawn({"dosbox", "-conf", box + "/dosbox.conf"}, dir, box + "/dosbox.log", [this] {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // no DOSBox outlives a test that died
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("HOME", box.c_str(), 1);  // DOSBox's own settings folder too
    });
    if (leave) return;
    window = WaitForDosBoxWindow(program);
    ASSERT_NE(window, 0u) << "no DOSBox window running " << program;
  }

  // NAME.COM of the DOS build into the game folder.
  void CopyProgram(const std::string& program) {
    fs::copy_file(programs + "/" + program + ".COM", Path(program + ".COM"), fs::copy_options::overwrite_existing);
  }

  // Keys into DOSBox's window, given the focus first: a change of the
  // screen's mode takes it away.
  int PressKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> argv{"xdotool", "windowfocus", "--sync", std::to_string(window), "key", "--delay", "40"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    return Command(argv);
  }

  // DOSBox's keys by their SDL 1.2 key codes: those the tests type, and the
  // screenshot on F12 alone, which no program sees. (DOSBox's own Ctrl+F5
  // at times gives the program the F5.)
  void WriteKeyMap() {
    std::ofstream keys(box + "/keys.map");
    keys << "hand_scrshot \"key 293\"\n";
    const std::pair<const char*, int> kNamed[] = {
        {"esc", 27},   {"enter", 13},   {"space", 32},     {"lshift", 304}, {"up", 273},   {"down", 274},
        {"right", 275}, {"left", 276},  {"pageup", 280},   {"pagedown", 281}, {"f1", 282}, {"f10", 291},
    };
    for (const auto& [name, code] : kNamed) keys << "key_" << name << " \"key " << code << "\"\n";
    for (char c = '0'; c <= '9'; ++c) keys << "key_" << c << " \"key " << int(c) << "\"\n";
    for (char c = 'a'; c <= 'z'; ++c) keys << "key_" << c << " \"key " << int(c) << "\"\n";
  }

  // DOSBox's window once its title names the program as running.
  Window WaitForDosBoxWindow(const std::string& program) {
    return WaitForTopLevelWindow(x11, [&program](const std::string& title, const XWindowAttributes&) {
      return title.rfind("DOSBox", 0) == 0 && title.size() > program.size() &&
             title.compare(title.size() - program.size(), program.size(), program) == 0;
    });
  }

  void Type(const std::vector<std::string>& tokens) {
    if (tokens.empty()) return;
    std::vector<std::string> keys;
    for (const std::string& token : tokens) keys.push_back(KeyName(token));
    ASSERT_EQ(PressKeys(keys), 0);
  }

  // DOSBox's next screenshot: the picture's red, green and blue, empty if
  // none comes. The key is pressed again when no picture follows it: while
  // the screen's mode changes, DOSBox drops the keys that come. A picture
  // asked for twice may come late, and is then taken as the next one.
  std::vector<std::uint8_t> Capture() {
    const auto end = Clock::now() + 20s;
    while (Clock::now() < end) {
      if (PressKeys({"F12"}) != 0) return {};
      const auto again = Clock::now() + 2s;
      while (Clock::now() < again) {
        std::vector<std::string> fresh;
        for (const auto& entry : fs::directory_iterator(captures))
          if (!taken.count(entry.path().string())) fresh.push_back(entry.path().string());
        std::sort(fresh.begin(), fresh.end());
        // Written while we look: read it once it is whole.
        if (!fresh.empty()) {
          std::vector<std::uint8_t> rgb = ReadPngRgb(fresh.back());
          if (!rgb.empty()) {
            taken.insert(fresh.begin(), fresh.end());
            return rgb;
          }
        }
        std::this_thread::sleep_for(10ms);
      }
    }
    return {};
  }

  // Takes screenshots until one equals expected; the last one taken.
  std::vector<std::uint8_t> WaitForPicture(const std::vector<std::uint8_t>& expected) {
    const auto end = Clock::now() + 30s;
    std::vector<std::uint8_t> shown;
    while (Clock::now() < end && (shown = Capture()) != expected) std::this_thread::sleep_for(20ms);
    return shown;
  }

  // What talmerk-replay shows for tokens in a copy of the game folder as it
  // stands; its report lands in report, if given.
  std::vector<std::uint8_t> Replay(const std::string& tokens, std::string* report = nullptr) {
    const std::string copy = dir + "-replay";
    fs::remove_all(copy);
    fs::copy(dir, copy, fs::copy_options::recursive);
    // The slot list shows the files' times: the copy's must be the same.
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      fs::last_write_time(fs::path(copy) / fs::relative(entry.path(), dir), fs::last_write_time(entry.path()));
    fs::remove(copy + "/TALMERK!.TXT");
    EXPECT_EQ(Wait(Spawn({TALMERK_REPLAY, "--dir", copy, "--keys", tokens, "--screenshot", copy + "/shot.png"}), 20s),
              0);
    std::vector<std::uint8_t> rgb = ReadPngRgb(copy + "/shot.png");
    if (report) *report = WholeFile(copy + "/TALMERK!.TXT");
    fs::remove_all(copy);
    return rgb;
  }

  // Waits until DOSBox holds no file of the game folder open by this name.
  bool WaitUntilClosed(const std::string& relative) {
    const std::string target = fs::weakly_canonical(Path(relative)).string();
    const auto end = Clock::now() + 20s;
    while (Clock::now() < end) {
      bool open = false;
      const std::string fds = "/proc/" + std::to_string(dosbox) + "/fd";
      for (const auto& entry : fs::directory_iterator(fds, std::filesystem::directory_options::skip_permission_denied)) {
        std::error_code error;
        open = open || fs::read_symlink(entry.path(), error).string() == target;
      }
      if (!open) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  // After ESC: the display as DOS had it, its text screen, where DOSBox's
  // PAUSE waits for a key; on the VGA the text screen has 400 rows unless
  // told, the EGA's has the 350 of its graphics.
  void ExpectTheTextScreen(const std::string& machine, unsigned height = 0) {
    if (height == 0) height = machine == "ega" ? 350 : 400;
    std::vector<std::uint8_t> shown;
    const auto end = Clock::now() + 20s;
    int lit = 0;
    do {
      shown = Capture();
      lit = 0;
      for (std::size_t i = 0; i < shown.size(); i += 3) lit += shown[i] || shown[i + 1] || shown[i + 2];
      // DOSBox may take a picture of the new mode at the old one's size, or
      // before PAUSE has written its message.
    } while ((shown.size() != 640u * height * 3 || lit == 0 || lit > kPauseMessage) && Clock::now() < end);
    EXPECT_GT(lit, 0) << "nothing on the text screen";
    EXPECT_LE(lit, kPauseMessage) << "more than PAUSE's message on the text screen";
    EXPECT_EQ(shown.size(), 640u * height * 3);
  }
  static constexpr int kPauseMessage = 2000;  // lit pixels at most

  // A key for PAUSE, again until DOSBox has ended (a key may be dropped
  // while the mode changes); its exit status.
  int LeaveDosBox() {
    const auto end = Clock::now() + 20s;
    while (Clock::now() < end) {
      PressKeys({"space"});
      for (const auto again = Clock::now() + 2s; Clock::now() < again;) {
        int status;
        if (waitpid(dosbox, &status, WNOHANG) == dosbox) {
          dosbox = -1;
          return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(10ms);
      }
    }
    return -1;
  }

  std::string programs, box, captures;
  std::string cycles = "max";  // DOSBox's instructions a millisecond
  PrivateDisplay xServer;
  pid_t dosbox = -1;
  Display* x11 = nullptr;
  Window window = 0;
  std::set<std::string> taken;
};

class OnEachMachine : public DosBox, public ::testing::WithParamInterface<const char*> {};

// One run through the keys the viewer knows, the screen compared after each
// step; no step leaves the screen as it was, so each shows that its keys
// arrived. A step's keys are typed four at a time at most, and each four
// awaited, so that DOSBox's keyboard buffer never fills on a busy machine.
TEST_P(OnEachMachine, KeysGiveTheReplaysPicturesAndReport) {
  UseDemo();
  std::string rights;
  for (int i = 0; i < 66; ++i) rights += " RIGHT";
  const struct Step {
    const char* what;
    std::string tokens;
  } steps[] = {
      {"the first screen", ""},
      {"a slot key", "3"},
      {"the cursor down and right", "DOWN DOWN RIGHT RIGHT RIGHT"},
      {"PgDn: the next slot, and the cursor back on the first cell", "PGDN"},
      {"left from the first column: the last of the fourth panel", "LEFT"},
      {"right from there: the first of the first panel", "RIGHT"},
      {"right across the frame into the second panel", rights},
      {"up from the first row: the last row", "UP"},
      {"0 selects slot 10", "0"},
      {"PgDn wraps from 10 to 1", "PGDN"},
      {"PgUp wraps from 1 to 10", "PGUP"},
      {"a slot folder in lower case", "2"},
      {"D: the report of the slot", "3 d"},
      {"D on a slot with no file: the report waits for one that has", "0 D 6"},
      {"keys with no command show their code", "a F1 ENTER x"},
      {"H and K share the codes of Up and Left", "H K"},
  };

  Start("TALMERK", GetParam());
  std::vector<std::string> typed;
  std::vector<std::uint8_t> previous;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const std::vector<std::string> tokens = Split(step.tokens);
    for (std::size_t at = 0; at == 0 || at < tokens.size(); at += 4) {
      const std::vector<std::string> group(tokens.begin() + static_cast<std::ptrdiff_t>(std::min(at, tokens.size())),
                                           tokens.begin() + static_cast<std::ptrdiff_t>(std::min(at + 4, tokens.size())));
      Type(group);
      typed.insert(typed.end(), group.begin(), group.end());
      const std::vector<std::uint8_t> expected = Replay(Join(typed));
      ASSERT_FALSE(expected.empty());
      ASSERT_NE(expected, previous) << "a step that changes nothing cannot show that its keys arrived";
      const std::vector<std::uint8_t> shown = WaitForPicture(expected);
      ASSERT_EQ(DifferingPixels(shown, expected), 0) << "after " << Join(typed);
      previous = expected;
    }
  }
  std::string report;
  Replay(Join(typed), &report);
  ASSERT_TRUE(WaitUntilClosed("TALMERK!.TXT"));
  EXPECT_EQ(ReadFile("TALMERK!.TXT"), report);
  EXPECT_NE(report.find("live soldier"), std::string::npos);

  Type({"ESC"});
  ExpectTheTextScreen(GetParam());
  EXPECT_EQ(LeaveDosBox(), 0);
}

// Every screen service, drawn into the EGA planes, gives the picture the
// same calls draw into the array of the other builds.
TEST_P(OnEachMachine, TheSceneEqualsTheArrays) {
  EnterGraphics();
  DrawScene();
  const std::vector<std::uint8_t> expected = RgbOf(ScreenPixels());
  Start("SCENE", GetParam());
  EXPECT_EQ(DifferingPixels(WaitForPicture(expected), expected), 0);
  Type({"ESC"});
  ExpectTheTextScreen(GetParam());
  EXPECT_EQ(LeaveDosBox(), 0);
}

INSTANTIATE_TEST_SUITE_P(DosBox, OnEachMachine, ::testing::Values("ega", "svga_s3"));

// A save the game writes, here from the host, is on the screen without a
// key: the selected slot's units, and a save into another slot followed.
TEST_F(DosBox, ASaveWhileItRunsIsShownWithoutAKey) {
  UseDemo();
  Start("TALMERK", "svga_s3");
  std::vector<std::uint8_t> expected = Replay("");
  ASSERT_EQ(DifferingPixels(WaitForPicture(expected), expected), 0);

  WriteSlot(1, Record(10, 20, 1, 1, 2) + Record(30, 40, 2, 0, 0) + Record(50, 60, 3, 2, 2));
  ASSERT_TRUE(SetModified(Path("GAME_1/TALMERK.DAT"), 2001, 2, 3, 4, 5, 6));
  expected = Replay("");
  EXPECT_EQ(DifferingPixels(WaitForPicture(expected), expected), 0) << "the selected slot";

  // A save into another slot is followed: that slot is selected and loaded.
  WriteFile("GAME_4/TALMERK.DAT", Record(5, 5, 0, 1, 3));
  ASSERT_TRUE(SetModified(Path("GAME_4/TALMERK.DAT"), 2002, 3, 4, 5, 6, 7));
  expected = Replay("CHANGED:4");
  EXPECT_EQ(DifferingPixels(WaitForPicture(expected), expected), 0) << "another slot's save";
}

// DOS may give a .COM program less than its 64 KB segment and still put
// its stack at the segment's end (DOSBox does): the stack goes into the
// memory given, and with too little for the program and its stack it says
// so and ends, with exit code 8 (DOSBox's shell makes NOMEM.TXT on it). LOADFIX takes all of DOSBox's 632 KB but
// 32 KB, then all but 52 KB.
TEST_F(DosBox, InLessThanASegmentItRunsOrSaysThereIsTooLittle) {
  UseDemo();
  Start("TALMERK", "svga_s3", false,
        "loadfix -600 TALMERK.COM\nif errorlevel 8 echo >NOMEM.TXT\nloadfix -580 TALMERK.COM\n");
  const std::vector<std::uint8_t> expected = Replay("");
  EXPECT_EQ(DifferingPixels(WaitForPicture(expected), expected), 0);
  EXPECT_TRUE(fs::exists(Path("NOMEM.TXT"))) << "no exit code 8";
  Type({"ESC"});
  ExpectTheTextScreen("svga_s3");
  EXPECT_EQ(LeaveDosBox(), 0);
}

// The file and text services as FILES.COM finds them on DOS: one line per
// case, and the files it wrote.
TEST_F(DosBox, FileServices) {
  std::vector<std::uint8_t> bytes(200000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  WriteFile("BIG", bytes);
  bytes.resize(1000);
  WriteFile("F1000", bytes);
  for (std::size_t i = 0; i < 28; ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
  WriteFile("f28", {bytes.begin(), bytes.begin() + 28});
  WriteFile("F20", {bytes.begin(), bytes.begin() + 20});
  fs::create_directories(Path("game_1"));
  WriteFile("game_1/talmerk.dat", {'m'});
  WriteSlot(2, {'e'});
  WriteFile("READONLY.DAT", {'r'});
  fs::permissions(Path("READONLY.DAT"), fs::perms::owner_read);
  WriteFile("talmerk!.txt", std::vector<std::uint8_t>(40, 'x'));
  fs::create_directories(Path("TAKEN"));
  struct Stamp {
    int year, month, day, hour, minute, second;
  } stamps[] = {{1980, 1, 1, 0, 0, 0}, {1995, 6, 7, 14, 5, 33}, {2038, 1, 19, 3, 14, 8}, {2107, 12, 31, 23, 59, 58}};
  for (int i = 0; i < 4; ++i) {
    const std::string name = "STAMP" + std::to_string(i + 1);
    WriteFile(name, {1});
    const Stamp& s = stamps[i];
    ASSERT_TRUE(SetModified(Path(name), s.year, s.month, s.day, s.hour, s.minute, s.second));
  }

  Start("FILES", "svga_s3", true);
  ASSERT_EQ(Wait(dosbox, 60s), 0);
  dosbox = -1;

  EXPECT_EQ(ReadFile("FILES.TXT"),
            "read28 14 1 14 28 0 170\r\n"
            "read20 14 6 15 20 170\r\n"
            "no file 0 0\r\n"
            "big 200000 1\r\n"
            "past the buffer 14 3000 1 14 198\r\n"
            "short at the end 900 231 0\r\n"
            "names 109 101 0 0 114\r\n"
            "exists 1 1 0 0\r\n"
            "taken 65535\r\n"
            "wrong way 0\r\n"
            "STAMP1 1 80 1 1 0 0 0\r\n"
            "STAMP2 1 95 6 7 14 5 16\r\n"
            "STAMP3 1 138 1 19 3 14 4\r\n"
            "STAMP4 1 207 12 31 23 59 29\r\n"
            "no stamp 0 3\r\n"
            "handles 1 65535 1\r\n"
            "texts 4294967295 1\r\n"
            "too long 0 1\r\n"
            "append abcx\r\n"
            "done\r\n");
  // An existing file in another case is the one cut and written.
  EXPECT_EQ(ReadFile("talmerk!.txt"), "new");
  EXPECT_FALSE(fs::exists(Path("TALMERK!.TXT")));
  EXPECT_EQ(ReadFile("REPORT.TXT"), "  77  2550 65535\r\n");
  std::string lines;
  for (int line = 0; line < 2000; ++line) {
    const std::string number = std::to_string(line);
    lines += "line" + std::string(6 - number.size(), ' ') + number + "\r\n";
  }
  EXPECT_EQ(ReadFile("LONG.TXT"), lines);
  EXPECT_EQ(ReadFile("F20").size(), 20u);
}

// Without an EGA or a VGA the screen would stay blind: the program says
// what it needs, in one line on DOS's standard output, and ends with exit
// code 10, before it has read or written anything.
class WithoutEgaOrVga : public DosBox, public ::testing::WithParamInterface<const char*> {};

TEST_P(WithoutEgaOrVga, ItSaysSoInOneLineAndEnds) {
  UseDemo();
  Start("TALMERK", GetParam(), true, "TALMERK.COM >SAID.TXT\nif errorlevel 10 echo >CODE10.TXT\n");
  ASSERT_EQ(Wait(dosbox, 60s), 0);
  dosbox = -1;
  EXPECT_EQ(ReadFile("SAID.TXT"), "TALMERK needs an EGA or a VGA.\r\n");
  EXPECT_TRUE(fs::exists(Path("CODE10.TXT"))) << "no exit code 10";
  EXPECT_FALSE(fs::exists(Path("TALMERK!.TXT")));
}

INSTANTIATE_TEST_SUITE_P(DosBox, WithoutEgaOrVga, ::testing::Values("cga", "hercules"));

// The output of a shell command.
std::string Output(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
    pclose(pipe);
  }
  return output;
}

// The program begins with the check for a 386, which an older processor
// must be able to run to the end: from the image's first byte to where the
// 386 code begins, no instruction that the 8086 lacks (no 32-bit operand or
// address, FS or GS, no two-byte opcode, nothing of the 80186), disassembled
// from the linked program that TALMERK.COM is cut from. That the check lets
// a 386 pass, every other test shows.
TEST(DosProgram, ItsProcessorCheckIsCodeAn8086Runs) {
  const char* build = std::getenv("TALMERK_DOS_DIR");
  ASSERT_NE(build, nullptr) << "TALMERK_DOS_DIR names the folder of the DOS build";
  const std::string program = std::string(build) + "/talmerk-dos";
  std::map<std::string, unsigned long> symbols;
  std::istringstream nm(Output("llvm-nm-14 " + program));
  for (std::string address, kind, name; nm >> address >> kind >> name;) symbols[name] = std::stoul(address, nullptr, 16);
  ASSERT_EQ(symbols["_start"], 0x100u) << "the image does not begin with the start-up code";
  ASSERT_GT(symbols["a_386_or_later"], symbols["_start"]);

  std::ostringstream range;
  range << std::hex << " --start-address=0x" << symbols["_start"] << " --stop-address=0x" << symbols["a_386_or_later"];
  std::istringstream disassembly(
      Output("llvm-objdump-14 -d --triple=i386-unknown-unknown-code16" + range.str() + " " + program));
  const std::set<int> k8086Prefixes = {0x26, 0x2E, 0x36, 0x3E, 0xF0, 0xF2, 0xF3};
  const auto LaterOpcode = [](int byte) {
    return byte == 0x0F || (byte >= 0x60 && byte <= 0x6F) || byte == 0xC0 || byte == 0xC1 || byte == 0xC8 ||
           byte == 0xC9;
  };
  int instructions = 0;
  bool saysIt = false;
  for (std::string line; std::getline(disassembly, line);) {
    // "     100: fc                           	cld"
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || line.find('\t') == std::string::npos || line.find('<') < colon) continue;
    std::istringstream bytes(line.substr(colon + 1, line.find('\t') - colon - 1));
    std::vector<int> code;
    for (std::string hex; bytes >> hex;) code.push_back(std::stoi(hex, nullptr, 16));
    if (code.empty()) continue;
    ++instructions;
    std::size_t opcode = 0;
    while (opcode < code.size() && k8086Prefixes.count(code[opcode])) ++opcode;
    ASSERT_LT(opcode, code.size()) << line;
    EXPECT_FALSE(LaterOpcode(code[opcode])) << "not an 8086 instruction: " << line;
    saysIt = saysIt || (code[opcode] == 0xCD && code.size() > opcode + 1 && code[opcode + 1] == 0x21);
  }
  EXPECT_GT(instructions, 20) << "the check was not found";
  EXPECT_TRUE(saysIt) << "no DOS call in the check: it cannot say what it needs";
}

// ESC is seen during a load, however long: a 30 MB slot at 3000
// instructions a millisecond, which takes more than a minute to read,
// ends at once, the report it was writing left empty (as after an ESC
// before the load).
TEST_F(DosBox, EscEndsALongLoadAtOnce) {
  UseDemo();
  WriteUnits(Path("GAME_4/TALMERK.DAT"), 30 * 1024 * 1024 / 14);
  cycles = "3000";
  Start("TALMERK", "svga_s3");
  const std::vector<std::uint8_t> expected = Replay("");
  ASSERT_EQ(DifferingPixels(WaitForPicture(expected), expected), 0);
  // Slot 10 has no file: the report waits for slot 4's load.
  Type({"0", "D", "4"});
  ASSERT_GT(WaitForBytes(Path("TALMERK!.TXT")), 0u) << "slot 4's load writes no report";
  Type({"ESC"});
  ExpectTheTextScreen("svga_s3");
  EXPECT_EQ(LeaveDosBox(), 0);
  EXPECT_EQ(fs::file_size(Path("TALMERK!.TXT")), 0u);
}

// DOSBox's FAT disks take a create over a read-only file: the program looks
// at the attribute itself, and leaves the file as it was. A writable
// report on the same disk is written as anywhere (the second run).
TEST_F(DosBox, AReadOnlyReportOnAFatDiskIsKept) {
  UseDemo();
  const std::string image = box + "/fat.img";
  ASSERT_EQ(Command({"mformat", "-i", image, "-f", "1440", "-C", "::"}), 0);
  WriteFile("kept.txt", {'k', 'e', 'p', 't', '\r', '\n'});
  std::vector<std::string> slotFolders;
  for (int slot = 1; slot <= 9; ++slot) {
    slotFolders.push_back(Path((slot == 2 ? "game_" : "GAME_") + std::to_string(slot)));
    // An even second, which the FAT keeps as it is: the slot list as the
    // replay shows it.
    ASSERT_TRUE(SetModified(slotFolders.back() + "/TALMERK.DAT", 2001, 2, 3, 4, 5, 2 * slot));
  }
  for (const char* folder : {"::/RO", "::/RW"}) {
    ASSERT_EQ(Command({"mmd", "-i", image, folder}), 0);
    std::vector<std::string> copy{"mcopy", "-i", image, "-s", "-m"};
    copy.insert(copy.end(), slotFolders.begin(), slotFolders.end());
    copy.push_back(folder);
    ASSERT_EQ(Command(copy), 0);
  }
  ASSERT_EQ(Command({"mcopy", "-i", image, Path("kept.txt"), "::/RO/TALMERK!.TXT"}), 0);
  ASSERT_EQ(Command({"mattrib", "-i", image, "+r", "::/RO/TALMERK!.TXT"}), 0);
  fs::remove(Path("kept.txt"));

  Start("TALMERK", "svga_s3", false,
        "imgmount a \"" + image + "\" -t floppy\na:\ncd \\RO\nc:\\TALMERK.COM\npause\ncd \\RW\nc:\\TALMERK.COM\n");
  std::string report;
  Replay("d", &report);
  const std::vector<std::uint8_t> expected = Replay("");
  for (const char* run : {"read-only", "writable"}) {
    SCOPED_TRACE(run);
    ASSERT_EQ(DifferingPixels(WaitForPicture(expected), expected), 0);
    Type({"d", "ESC"});
    ExpectTheTextScreen("svga_s3");
    if (run == std::string("read-only")) {
      ASSERT_EQ(PressKeys({"space"}), 0);
    }
  }
  EXPECT_EQ(LeaveDosBox(), 0);
  EXPECT_EQ(Output("mtype -i '" + image + "' '::/RO/TALMERK!.TXT'"), "kept\r\n");
  EXPECT_EQ(Output("mtype -i '" + image + "' '::/RW/TALMERK!.TXT'"), report);
  EXPECT_NE(report.find("live soldier"), std::string::npos);
}

// The screen comes back as it was, a text screen with its rows: ROWS.COM
// sets 43 or 50 (or the graphics mode 12h, which keeps its own) before the
// program and tells what the BIOS holds after it.
struct TextScreen {
  const char* machine;
  int set;               // ROWS.COM's argument
  const char* rowsFont;  // as the BIOS holds them after the program: rows, font height, mode
  unsigned height;       // of DOSBox's picture of it
};
class FromAnotherScreen : public DosBox, public ::testing::WithParamInterface<TextScreen> {};

TEST_P(FromAnotherScreen, ItComesBackAsItWas) {
  const TextScreen& screen = GetParam();
  UseDemo();
  CopyProgram("ROWS");
  Start("TALMERK", screen.machine, false, "ROWS.COM " + std::to_string(screen.set) + "\nTALMERK.COM\nROWS.COM\n");
  const std::vector<std::uint8_t> expected = Replay("");
  ASSERT_EQ(DifferingPixels(WaitForPicture(expected), expected), 0);
  Type({"ESC"});
  ExpectTheTextScreen(screen.machine, screen.height);
  EXPECT_EQ(LeaveDosBox(), 0);
  EXPECT_EQ(ReadFile("ROWS.TXT"), std::string(screen.rowsFont) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(DosBox, FromAnotherScreen,
                         ::testing::Values(TextScreen{"svga_s3", 50, "50 8 3", 400},
                                           TextScreen{"svga_s3", 43, "43 8 3", 350},
                                           TextScreen{"ega", 43, "43 8 3", 350},
                                           TextScreen{"svga_s3", 12, "30 16 18", 480}),
                         [](const ::testing::TestParamInfo<TextScreen>& info) {
                           return std::string(info.param.machine) + "_" + std::to_string(info.param.set);
                         });

// A save of the same size within the 2 seconds of a FAT stamp leaves the
// directory entry as it was: the program compares the bytes of a file
// stamped that recently. A round counts when its second save comes within
// the tick of its first; a busy host may need more than one.
TEST_F(DosBox, ASaveOfTheSameSizeInTheSameTwoSecondsIsShown) {
  UseDemo();
  Start("TALMERK", "svga_s3");
  std::vector<std::uint8_t> expected = Replay("");
  ASSERT_EQ(DifferingPixels(WaitForPicture(expected), expected), 0);
  const auto Stamp = [this](std::time_t when) {
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    return utimensat(AT_FDCWD, Path("GAME_1/TALMERK.DAT").c_str(), times, 0) == 0;
  };
  bool counted = false;
  for (int round = 0; round < 5 && !counted; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // From the start of a 2-second tick.
    const std::time_t before = std::time(nullptr) | 1;
    while (std::time(nullptr) <= before) std::this_thread::sleep_for(10ms);
    const std::time_t tick = std::time(nullptr);
    WriteSlot(1, Record(10 + 2 * round, 20, 1, 1, 2) + Record(30, 40, 2, 0, 0));
    ASSERT_TRUE(Stamp(tick));
    expected = Replay("");
    ASSERT_EQ(DifferingPixels(WaitForPicture(expected), expected), 0) << "a save with a new stamp";
    if (std::time(nullptr) >= tick + 2) continue;
    WriteSlot(1, Record(10 + 2 * round, 20, 1, 1, 2) + Record(31 + 2 * round, 44, 2, 0, 0));
    ASSERT_TRUE(Stamp(tick));
    if (std::time(nullptr) >= tick + 2) continue;
    counted = true;
    expected = Replay("");
    EXPECT_EQ(DifferingPixels(WaitForPicture(expected), expected), 0) << "the same size in the same tick";
  }
  EXPECT_TRUE(counted) << "no round's second save came within its tick";
}

}  // namespace
