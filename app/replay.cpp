// talmerk-replay: the viewer off-screen, on a script of keys.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/key_tokens.h"
#include "platform/files.h"
#include "platform/indexed_png.h"
#include "platform/offscreen/offscreen.h"
#include "viewer/viewer.h"

namespace {

#define TALMERK_REPLAY_USAGE "talmerk-replay [--dir DIR] [--keys \"TOKENS\"] [--screenshot FILE.png]"

// Status 2 is for a wrong command line, 1 in main for a run that failed.
int UsageError(const char* what, const char* detail) {
  std::fprintf(stderr, "talmerk-replay: %s%s; usage: " TALMERK_REPLAY_USAGE "\n", what, detail);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* directory = nullptr;
  const char* tokens = "";
  const char* screenshot = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* option = argv[i];
    if (std::strcmp(option, "--help") == 0) {
      std::puts("usage: " TALMERK_REPLAY_USAGE);
      return 0;
    }
    if (std::strcmp(option, "--version") == 0) {
      std::puts("talmerk-replay " TALMERK_VERSION);
      return 0;
    }
    // Points at the variable that the next argument fills, so a repeated option keeps its last
    // value.
    const char** target = std::strcmp(option, "--dir") == 0          ? &directory
                          : std::strcmp(option, "--keys") == 0       ? &tokens
                          : std::strcmp(option, "--screenshot") == 0 ? &screenshot
                                                                     : nullptr;
    if (!target) return UsageError("unknown argument ", option);
    // The value is taken whatever it looks like: "--dir --keys" names a folder "--keys".
    if (i + 1 == argc) return UsageError("missing value after ", option);
    *target = argv[++i];
  }

  std::vector<InputEvent> keys;
  std::string badToken;
  // Checked before the directory changes or the viewer starts, so a bad script has no effect.
  if (!ParseKeyTokens(tokens, keys, badToken)) return UsageError("unknown key token ", badToken.c_str());

  // The screenshot's path is taken before the viewer's directory becomes current.
  std::string screenshotPath = screenshot ? screenshot : "";
  // With /tmp current, "a.png" becomes "/tmp/a.png". If getcwd fails the path stays relative, and
  // then means the folder entered below.
  if (screenshot && screenshot[0] != '/') {
    char here[4096];
    if (getcwd(here, sizeof here)) screenshotPath = std::string(here) + "/" + screenshot;
  }
  if (directory && chdir(directory) != 0) {
    std::fprintf(stderr, "talmerk-replay: cannot enter %s: %s\n", directory, std::strerror(errno));
    return 1;
  }

  // The script must be set before RunViewer, which takes its input from it. keys lives until main
  // returns, so it outlasts the run.
  SetInputScript(keys);
  RunViewer();
  CloseAllFiles();

  // Only after the run is there a final screen to write. The message names the path as it was
  // given.
  if (screenshot && !WriteScreenshotPng(screenshotPath.c_str(), FinalScreen())) {
    std::fprintf(stderr, "talmerk-replay: cannot write %s\n", screenshot);
    return 1;
  }
  return 0;
}
