// Ctrl+O: the desktop's folder chooser: the desktop portal's where one runs,
// else zenity or kdialog where one is installed, run as a program of its
// own. A thread asks and waits for the answer, so the viewer's loop goes on
// meanwhile, and the folder chosen comes back as a drop does, through SDL's
// event queue.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/window/game_folder.h"
#include "platform/sdl/portal_folder.h"
#include "platform/sdl/sdl_backend.h"

namespace {

// Each chooser's arguments after its name; '@' stands for the folder it
// opens in.
struct Chooser {
  const char* program;
  const char* arguments[5];
};
constexpr Chooser kChoosers[] = {
    {"zenity", {"--file-selection", "--directory", "--title=TALMERK: the game folder", "--filename=@/"}},
    {"kdialog", {"--getexistingdirectory", "@", "--title", "TALMERK: the game folder"}},
};

// The thread that asks, and the program it runs: its process until it is
// reaped (the lock keeps its number from being taken by another process
// while it is signalled, and a program from starting once the window goes).
std::thread asking;
std::atomic<bool> busy, stopping;
std::mutex running;
pid_t chooser = -1;
// The event that carries a ChooserTrouble for the title, which is the
// window thread's to set.
Uint32 troubleEvent = static_cast<Uint32>(-1);

// The program's file in a folder of PATH, or "".
std::string OnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  for (std::string_view folders = path ? path : ""; !folders.empty();) {
    const std::size_t end = folders.find(':');
    const std::string_view folder = folders.substr(0, end);
    folders.remove_prefix(end == std::string_view::npos ? folders.size() : end + 1);
    std::string file = std::string(folder.empty() ? "." : folder) + "/" + std::string(program);
    struct stat status;
    if (stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(file.c_str(), X_OK) == 0) return file;
  }
  return "";
}

void PostFolder(const std::string& folder) {
  SDL_Event event{};
  event.type = SDL_DROPFILE;
  event.drop.file = SDL_strdup(folder.c_str());
  if (event.drop.file && SDL_PushEvent(&event) != 1) SDL_free(event.drop.file);
}

void PostTrouble(ChooserTrouble trouble) {
  SDL_Event event{};
  event.type = troubleEvent;
  event.user.code = static_cast<Sint32>(trouble);
  SDL_PushEvent(&event);
}

// Starts the program with the folder it opens in; its answer is read from
// the descriptor given back, -1 when it did not start.
int Start(const std::string& program, const Chooser& kind, const std::string& start) {
  std::vector<std::string> arguments{program};
  for (const char* argument : kind.arguments) {
    if (!argument) break;
    std::string filled = argument;
    if (const std::size_t at = filled.find('@'); at != std::string::npos) filled.replace(at, 1, start);
    arguments.push_back(filled);
  }
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int answer[2];
  if (pipe2(answer, O_CLOEXEC) != 0) return -1;
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const std::lock_guard<std::mutex> lock(running);
  const pid_t process = stopping ? -1 : fork();
  if (process == 0) {
    // Only what is safe between fork and exec in a program with threads.
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // no dialog outlives the program
    dup2(answer[1], STDOUT_FILENO);
    if (quiet >= 0) dup2(quiet, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(answer[1]);
  if (quiet >= 0) close(quiet);
  if (process < 0) {
    close(answer[0]);
    return -1;
  }
  chooser = process;
  return answer[0];
}

// The program's answer: one line with the folder, nothing when the user
// cancelled.
void ReadAnswer(int answer) {
  std::string folder;
  char piece[4096];
  for (ssize_t got; (got = read(answer, piece, sizeof piece)) > 0 && folder.size() < kFolderCapacity;)
    folder.append(piece, static_cast<std::size_t>(got));
  close(answer);
  siginfo_t ended{};
  waitid(P_PID, static_cast<id_t>(chooser), &ended, WEXITED | WNOWAIT);
  if (ended.si_code == CLD_EXITED && ended.si_status == 0 && folder.size() > 1 && folder.back() == '\n') {
    folder.pop_back();
    PostFolder(folder);
  }
  // Reaped only now: once the chooser has gone, its folder is in the queue.
  const std::lock_guard<std::mutex> lock(running);
  waitpid(chooser, nullptr, 0);
  chooser = -1;
}

void Ask(std::string start) {
  std::string folder;
  const PortalAnswer answer = ChooseFolderThroughPortal(start, folder, stopping);
  if (answer == PortalAnswer::kChosen) PostFolder(folder);
  if (answer == PortalAnswer::kNoPortal) {
    const Chooser* kind = nullptr;
    std::string program;
    for (const Chooser& each : kChoosers)
      if (!kind && !(program = OnPath(each.program)).empty()) kind = &each;
    const int answered = kind ? Start(program, *kind, start) : -1;
    if (answered >= 0)
      ReadAnswer(answered);
    else if (!stopping)
      PostTrouble(kind ? ChooserTrouble::kNotStarted : ChooserTrouble::kNone);
  }
  busy = false;
}

}  // namespace

void ChooseFolder() {
  if (busy) {
    TellChooserTrouble(ChooserTrouble::kOpen);
    return;
  }
  if (troubleEvent == static_cast<Uint32>(-1)) troubleEvent = SDL_RegisterEvents(1);
  if (asking.joinable()) asking.join();  // the last one's, which has ended
  std::error_code error;
  busy = true;
  asking = std::thread(Ask, std::filesystem::current_path(error).string());
}

bool IsChooserEvent(const SDL_Event& event) { return event.type == troubleEvent; }

void OnChooserEvent(const SDL_Event& event) { TellChooserTrouble(static_cast<ChooserTrouble>(event.user.code)); }

void StopChoosingFolder() {
  {
    const std::lock_guard<std::mutex> lock(running);
    stopping = true;
    if (chooser > 0) kill(chooser, SIGTERM);
  }
  if (asking.joinable()) asking.join();
}
