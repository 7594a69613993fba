#include "tests/x_session.h"

#include <X11/Xatom.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string displayName;

pid_t StartXvfb(const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t server = fork();
  if (server == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // no X server outlives a test that died
    close(fds[0]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  // The number and its line end come in two writes, and the server dies if
  // the pipe is closed between them: read up to the line end.
  char number[16] = {};
  std::size_t got = 0;
  pollfd ready{fds[0], POLLIN, 0};
  while (got < sizeof number - 1 && !std::memchr(number, '\n', got) && poll(&ready, 1, 15000) == 1) {
    const ssize_t n = read(fds[0], number + got, sizeof number - 1 - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fds[0]);
  if (number[0] == '\0') {
    kill(server, SIGTERM);
    Wait(server, 5s);
    return -1;
  }
  displayName = ":" + std::string(number, std::strcspn(number, "\n"));
  return server;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::string& directory, const std::string& log,
            const std::function<void()>& prepare) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(out, STDOUT_FILENO);
  dup2(out, STDERR_FILENO);
  if (out > STDERR_FILENO) close(out);
  if (prepare) prepare();
  setenv("DISPLAY", displayName.c_str(), 1);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

int Wait(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  int status;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(10ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Command(const std::vector<std::string>& argv) { return Wait(Spawn(argv), 20s); }

std::string WindowName(Display* x11, Window window) {
  char* name = nullptr;
  std::string title;
  if (XFetchName(x11, window, &name) && name) title = name;
  if (name) XFree(name);
  return title;
}

namespace {

// SDL marks its windows with the owner's process id.
bool OwnedBy(Display* x11, Window window, pid_t pid) {
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  const bool owned = XGetWindowProperty(x11, window, XInternAtom(x11, "_NET_WM_PID", False), 0, 1, False,
                                        XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
                     data && items == 1 && *reinterpret_cast<long*>(data) == pid;
  if (data) XFree(data);
  return owned;
}

// Depth first below parent: a window manager puts each client in a frame.
Window FindBelow(Display* x11, Window parent, pid_t pid) {
  Window root, above, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(x11, parent, &root, &above, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (WindowName(x11, children[i]).rfind("TALMERK", 0) == 0 && OwnedBy(x11, children[i], pid) &&
        XGetWindowAttributes(x11, children[i], &attributes) && attributes.map_state == IsViewable)
      found = children[i];
    else
      found = FindBelow(x11, children[i], pid);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

Window WaitForWindowOf(Display* x11, pid_t pid) {
  const auto end = Clock::now() + 10s;
  while (Clock::now() < end) {
    if (const Window found = FindBelow(x11, DefaultRootWindow(x11), pid)) return found;
    std::this_thread::sleep_for(20ms);
  }
  return 0;
}

bool DropFile(Display* x11, Window target, const std::string& path) {
  const auto atom = [x11](const char* name) { return XInternAtom(x11, name, False); };
  const Window root = DefaultRootWindow(x11);
  const Window source = XCreateSimpleWindow(x11, root, 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(x11, atom("XdndSelection"), source, CurrentTime);
  const auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = target;
    message.xclient.message_type = atom(type);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(source);
    message.xclient.data.l[1] = l1;
    message.xclient.data.l[2] = l2;
    message.xclient.data.l[3] = l3;
    message.xclient.data.l[4] = l4;
    XSendEvent(x11, target, False, NoEventMask, &message);
    XFlush(x11);
  };
  XWindowAttributes attributes;
  XGetWindowAttributes(x11, target, &attributes);
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(x11, target, root, attributes.width / 2, attributes.height / 2, &x, &y, &child);
  send("XdndEnter", 5L << 24, static_cast<long>(atom("text/uri-list")), 0, 0);
  send("XdndPosition", 0, static_cast<long>(x) << 16 | y, CurrentTime, static_cast<long>(atom("XdndActionCopy")));

  bool dropped = false, finished = false;
  const auto end = Clock::now() + 5s;
  while (!finished && Clock::now() < end) {
    if (!XPending(x11)) {
      std::this_thread::sleep_for(5ms);
      continue;
    }
    XEvent event;
    XNextEvent(x11, &event);
    if (event.type == ClientMessage && event.xclient.window == source) {
      if (event.xclient.message_type == atom("XdndStatus") && !dropped) {
        send("XdndDrop", 0, CurrentTime, 0, 0);
        dropped = true;
      }
      finished = event.xclient.message_type == atom("XdndFinished");
    } else if (event.type == SelectionRequest && event.xselectionrequest.owner == source) {
      const XSelectionRequestEvent& request = event.xselectionrequest;
      const std::string uris = "file://" + path + "\r\n";
      XChangeProperty(x11, request.requestor, request.property, request.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(uris.data()), static_cast<int>(uris.size()));
      XEvent notify{};
      notify.xselection.type = SelectionNotify;
      notify.xselection.requestor = request.requestor;
      notify.xselection.selection = request.selection;
      notify.xselection.target = request.target;
      notify.xselection.property = request.property;
      notify.xselection.time = request.time;
      XSendEvent(x11, request.requestor, False, NoEventMask, &notify);
      XFlush(x11);
    }
  }
  XDestroyWindow(x11, source);
  XFlush(x11);
  return finished;
}
