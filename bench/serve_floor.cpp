// The floor of talmerk --serve: the least a libmicrohttpd server does to
// follow one save file for event streams. One epoll thread; a notice on
// each stream at the writer's close itself (inotify, no quiet time), and
// the file read whole for each request of it. No token check, no limits,
// no page. Prints its address as talmerk does, and serves until SIGTERM.
#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Stream {
  MHD_Connection* connection;
  bool changed;
  bool suspended;
};

std::mutex lock;
std::vector<Stream*> streams;
const char kToken[] = "00000000000000000000000000000000";

ssize_t ReadStream(void* context, std::uint64_t, char* out, std::size_t) {
  Stream& stream = *static_cast<Stream*>(context);
  const std::lock_guard<std::mutex> held(lock);
  if (!stream.changed) {
    stream.suspended = true;
    MHD_suspend_connection(stream.connection);
    return 0;
  }
  stream.changed = false;
  constexpr char kNotice[] = "event: change\ndata: 1\n\n";
  std::memcpy(out, kNotice, sizeof kNotice - 1);
  return sizeof kNotice - 1;
}

void EndStream(void* context) {
  const std::lock_guard<std::mutex> held(lock);
  auto* stream = static_cast<Stream*>(context);
  std::erase(streams, stream);
  delete stream;
}

MHD_Result Answer(void*, MHD_Connection* connection, const char* url, const char*, const char*, const char*,
                  std::size_t*, void**) {
  const std::string path = url;
  MHD_Response* response;
  if (path.ends_with("/serve/events")) {
    auto* stream = new Stream{connection, true, false};
    {
      const std::lock_guard<std::mutex> held(lock);
      streams.push_back(stream);
    }
    response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 1024, ReadStream, stream, EndStream);
  } else {
    std::ifstream file("GAME_1/TALMERK.DAT", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    response = MHD_create_response_from_buffer(bytes.size(), const_cast<char*>(bytes.data()), MHD_RESPMEM_MUST_COPY);
  }
  const MHD_Result queued = MHD_queue_response(connection, 200, response);
  MHD_destroy_response(response);
  return queued;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: talmerk-serve-floor GAME_DIR\n");
    return 2;
  }
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  sockaddr_in loopback{};
  loopback.sin_family = AF_INET;
  loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  MHD_Daemon* server = MHD_start_daemon(MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr,
                                        nullptr, Answer, nullptr, MHD_OPTION_SOCK_ADDR, &loopback, MHD_OPTION_END);
  const MHD_DaemonInfo* info = server ? MHD_get_daemon_info(server, MHD_DAEMON_INFO_BIND_PORT) : nullptr;
  if (!info) return 1;
  std::printf("http://127.0.0.1:%u/%s/\nCtrl+C\n", info->port, kToken);
  std::fflush(stdout);
  const int watch = inotify_init1(IN_CLOEXEC);
  inotify_add_watch(watch, "GAME_1", IN_CLOSE_WRITE);
  // A thread of its own for the signal, so that the watch can block.
  std::thread([stops] {
    int signal;
    sigwait(&stops, &signal);
    _exit(0);
  }).detach();
  alignas(inotify_event) char events[4096];
  while (read(watch, events, sizeof events) > 0) {
    std::vector<MHD_Connection*> waking;
    {
      const std::lock_guard<std::mutex> held(lock);
      for (Stream* stream : streams) {
        stream->changed = true;
        if (stream->suspended) waking.push_back(stream->connection);
        stream->suspended = false;
      }
    }
    for (MHD_Connection* connection : waking) MHD_resume_connection(connection);
  }
  return 0;
}
