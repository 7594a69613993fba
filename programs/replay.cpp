// talmerk-replay: the viewer off-screen, on a script of keys.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/escaped_text.h"
#include "app/key_tokens.h"
#include "app/offscreen_run.h"
#include "platform/files.h"
#include "platform/window/indexed_png.h"
#include "platform/posix/host_process.h"
#include "platform/posix/picture_file.h"

namespace {

#define TALMERK_REPLAY_USAGE "talmerk-replay [--dir DIR] [--keys \"TOKENS\"] [--screenshot FILE.png]"

int UsageError(const char* what, const char* detail) {
  std::fprintf(stderr, "talmerk-replay: %s%s; usage: " TALMERK_REPLAY_USAGE "\n", what, Escaped(detail).c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  PrepareHostProcess();
  // A closed terminal does not cut the run short: its script ends at its
  // ESC anyway, and the report and screenshot come out whole.
  signal(SIGHUP, SIG_IGN);
  const char* directory = nullptr;
  const char* tokens = "";
  const char* screenshot = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* option = argv[i];
    if (std::strcmp(option, "--help") == 0) return PrintText("talmerk-replay", "usage: " TALMERK_REPLAY_USAGE "\n");
    if (std::strcmp(option, "--version") == 0) return PrintText("talmerk-replay", "talmerk-replay " TALMERK_VERSION "\n");
    const char** target = std::strcmp(option, "--dir") == 0          ? &directory
                          : std::strcmp(option, "--keys") == 0       ? &tokens
                          : std::strcmp(option, "--screenshot") == 0 ? &screenshot
                                                                     : nullptr;
    if (!target) return UsageError("unknown argument ", option);
    if (i + 1 == argc) return UsageError("missing value after ", option);
    *target = argv[++i];
  }

  std::vector<InputEvent> keys;
  std::string badToken;
  if (!ParseKeyTokens(tokens, keys, badToken)) return UsageError("unknown key token ", badToken.c_str());

  // A relative screenshot path is meant from where the program was started,
  // not from the viewer's directory; with that directory gone it means nothing.
  std::string screenshotPath = screenshot ? screenshot : "";
  if (screenshot && screenshot[0] != '/') {
    char here[4096];
    if (!getcwd(here, sizeof here)) {
      std::fprintf(stderr, "talmerk-replay: cannot take %s from the start directory: %s\n",
                   Escaped(screenshot).c_str(), std::strerror(errno));
      return 1;
    }
    screenshotPath = std::string(here) + "/" + screenshot;
  }
  if (directory && chdir(directory) != 0) {
    std::fprintf(stderr, "talmerk-replay: cannot enter %s: %s\n", Escaped(directory).c_str(), std::strerror(errno));
    return 1;
  }

  static std::uint8_t finalScreen[kScreenWidth * kScreenHeight];
  RunEvents(keys, finalScreen);
  CloseAllFiles();

  if (screenshot &&
      !WritePictureFile(screenshotPath.c_str(), EncodeIndexedPng(finalScreen, kScreenWidth, kScreenHeight))) {
    std::fprintf(stderr, "talmerk-replay: cannot write %s: %s\n", Escaped(screenshot).c_str(), std::strerror(errno));
    return 1;
  }
  return 0;
}
