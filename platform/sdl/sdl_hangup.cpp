// A closed terminal (SIGHUP) ends the program the way SIGINT and SIGTERM do:
// as a quit event, so a report being written is finished first.
//
// SDL turns SIGINT and SIGTERM into a quit from a flag that its handler sets
// and its event wait picks up; pushing an event from a handler could break
// into a half-done push or allocation. So a hang-up is passed on as the
// SIGTERM that SDL already handles safely.
#include <signal.h>
#include <unistd.h>

#include "platform/sdl/sdl_backend.h"

namespace {

void PassOnAsTerm(int) { kill(getpid(), SIGTERM); }

bool Handled(int signal) {
  struct sigaction current;
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_DFL &&
         current.sa_handler != SIG_IGN;
}

}  // namespace

void QuitOnHangup() {
  // Ignored by whoever started the program (nohup), or no SIGTERM handler
  // of SDL's to pass it to: left as it is.
  struct sigaction current;
  if (sigaction(SIGHUP, nullptr, &current) != 0 || current.sa_handler != SIG_DFL || !Handled(SIGTERM)) return;
  struct sigaction action{};
  action.sa_handler = PassOnAsTerm;
  sigemptyset(&action.sa_mask);
  sigaction(SIGHUP, &action, nullptr);
}
