/*
 * Starts the server, then hooks it to the watch's reports of held slots and prints how to reach
 * it; stopping undoes the two in reverse order.
 */
#include "programs/serve_mode.h"

#include <unistd.h>

#include <cstdio>

#include "app/qr_code.h"
#include "platform/window/debounce.h"
#include "platform/posix/page_files.h"
#include "platform/posix/serve_server.h"

namespace {

void OnHeldChanges(std::uint16_t held, std::uint16_t ended) {
  ServeHeldSlots(held);
  // The held set is passed on even when it is 0, so that the last slot let go is cleared too; a
  // change is told only when some slot ended.
  if (ended) ServeChangedSlots(ended);
}

}  // namespace

bool StartServeMode(const CommandLine& line, std::string& url) {
  ServeAddress address;
  char why[256];
  if (!StartServing({line.lan, line.port}, address, why, sizeof why)) {
    std::fprintf(stderr, "talmerk: %s\n", why);
    return false;
  }
  url = address.url;
  ListenToHeldChanges(OnHeldChanges);
  PageFile page;
  // A missing page is reported but does not stop the start: the address is still printed and the
  // result is true.
  if (!FindPageFile("index.html", page))
    std::fputs("talmerk: this talmerk was built without its browser page: build it with scripts/build-web, then "
               "build talmerk again\n",
               stderr);
  std::printf("Open this address on your phone or tablet, or scan the code:\n\n  %s\n\n%s\n", address.url.c_str(),
              QrCodeText(address.url.c_str(), isatty(STDOUT_FILENO)).c_str());
  if (line.lan)
    std::printf("Anyone on this network who has this address can see the saves of this game folder, every unit "
                "on them, until talmerk stops.\n");
  else
    std::printf("Only this computer can open it; with --lan, so can the phones on your network.\n");
  std::printf("Keep the phone's screen on. ESC in the window, or Ctrl+C here, stops it.\n");
  // Redirected output is buffered in full, so without this the address could stay unseen while the
  // program runs.
  std::fflush(stdout);
  return true;
}

void StopServeMode() {
  // The callback goes first, so that no later report is passed to a server already stopped.
  ListenToHeldChanges(nullptr);
  StopServing();
}
