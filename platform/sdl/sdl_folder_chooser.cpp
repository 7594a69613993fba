// Ctrl+O: the desktop's folder chooser, zenity or kdialog where one is
// installed, run as a program of its own. A thread waits for its answer, so
// the viewer's loop goes on meanwhile, and the folder chosen comes back as
// a drop does, through SDL's event queue.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/game_folder.h"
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

// The running chooser: its process until it is reaped (the lock keeps its
// number from being taken by another process while it is signalled), and
// the thread that reads its answer.
std::mutex running;
pid_t chooser = -1;
std::thread answerReader;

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

// On the reading thread: the chooser's answer, one line with the folder, or
// nothing when the user cancelled.
void ReadAnswer(int answer, pid_t process) {
  std::string folder;
  char piece[4096];
  for (ssize_t got; (got = read(answer, piece, sizeof piece)) > 0 && folder.size() < kFolderCapacity;)
    folder.append(piece, static_cast<std::size_t>(got));
  close(answer);
  siginfo_t ended{};
  waitid(P_PID, static_cast<id_t>(process), &ended, WEXITED | WNOWAIT);
  if (ended.si_code == CLD_EXITED && ended.si_status == 0 && folder.size() > 1 && folder.back() == '\n') {
    folder.pop_back();
    PostFolder(folder);
  }
  // Reaped only now: once the chooser has gone, its folder is in the queue.
  const std::lock_guard<std::mutex> lock(running);
  waitpid(process, nullptr, 0);
  chooser = -1;
}

// Starts the chooser at program with the folder looked at now; false if it
// cannot start.
bool Start(const std::string& program, const Chooser& kind) {
  std::error_code error;
  const std::string here = std::filesystem::current_path(error).string();
  std::vector<std::string> arguments{program};
  for (const char* argument : kind.arguments) {
    if (!argument) break;
    std::string filled = argument;
    if (const std::size_t at = filled.find('@'); at != std::string::npos) filled.replace(at, 1, here);
    arguments.push_back(filled);
  }
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int answer[2];
  if (pipe2(answer, O_CLOEXEC) != 0) return false;
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t process = fork();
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
    return false;
  }
  chooser = process;
  answerReader = std::thread(ReadAnswer, answer[0], process);
  return true;
}

}  // namespace

void ChooseFolder() {
  {
    const std::lock_guard<std::mutex> lock(running);
    if (chooser > 0) {
      TellChooserTrouble(ChooserTrouble::kOpen);
      return;
    }
  }
  if (answerReader.joinable()) answerReader.join();  // the last one's, which has ended
  for (const Chooser& kind : kChoosers) {
    const std::string program = OnPath(kind.program);
    if (program.empty()) continue;
    if (!Start(program, kind)) TellChooserTrouble(ChooserTrouble::kNotStarted);
    return;
  }
  TellChooserTrouble(ChooserTrouble::kNone);
}

void StopChoosingFolder() {
  {
    const std::lock_guard<std::mutex> lock(running);
    if (chooser > 0) kill(chooser, SIGTERM);
  }
  if (answerReader.joinable()) answerReader.join();
}
