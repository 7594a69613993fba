#include "platform/posix/serve_server.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/posix/page_files.h"
#include "platform/posix/served_slots.h"

namespace {

using Clock = std::chrono::steady_clock;

// Enough for a phone's browser and its page; more from one address is an
// attack. In all, room for 32 streams and their pages with a flood of slow
// heads from ten other addresses.
constexpr unsigned kMaxConnections = 256;
constexpr unsigned kMaxPerAddress = 16;
// A request's head and its buffers: a longer URL gets 414, more header
// lines 431.
constexpr std::size_t kBytesPerConnection = 16 << 10;
constexpr unsigned kIdleSeconds = 30;
constexpr auto kKeepAliveEvery = std::chrono::seconds(15);
constexpr std::size_t kTokenLength = 32;

constexpr char kPolicy[] =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'";
constexpr struct {
  const char* name;
  const char* value;
} kEveryAnswer[] = {
    {"Cache-Control", "no-store"},
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
    {"Content-Security-Policy", kPolicy},
};

constexpr struct {
  std::string_view ending;
  const char* type;
} kContentTypes[] = {
    {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},   {".wasm", "application/wasm"},
    {".png", "image/png"},                 {".json", "application/json"},
};

// A connection, from its start to its close, for its head's deadline.
struct Peer {
  bool used;
  bool inHead;  // waiting for a request's head
  bool cut;
  int fd;
  Clock::time_point headSince;
};

// An event stream and what it has still to send.
struct Stream {
  MHD_Connection* connection;  // null: a free place
  int fd;
  bool gone;  // the page closed it while it slept
  bool hello;
  bool keepAlive;
  bool suspended;
  std::uint16_t changed;
};

MHD_Daemon* server;
char token[kTokenLength + 1];
std::vector<std::string> allowedHosts;
std::atomic<std::uint16_t> heldSlots;

std::mutex lock;  // everything below
Peer peers[kMaxConnections];
Stream streams[kMaxEventStreams];
bool closing;
std::condition_variable clockWake;
// Never destroyed: a program ended by exit() (Xlib does that when the
// display goes away) must not abort on a thread still joinable.
std::thread* clockThread;

// ---- Connections and their heads ----

void OnConnection(void*, MHD_Connection* connection, void** context, MHD_ConnectionNotificationCode code) {
  const std::lock_guard<std::mutex> held(lock);
  if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
    // Before the descriptor is closed: never cut a number used again.
    if (*context) static_cast<Peer*>(*context)->used = false;
    return;
  }
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  for (Peer& peer : peers) {
    if (peer.used || !info) continue;
    peer = {true, true, false, info->connect_fd, Clock::now()};
    *context = &peer;
    return;
  }
}

Peer* PeerOf(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info ? static_cast<Peer*>(info->socket_context) : nullptr;
}

void OnRequestDone(void*, MHD_Connection* connection, void**, MHD_RequestTerminationCode) {
  const std::lock_guard<std::mutex> held(lock);
  if (Peer* peer = PeerOf(connection)) {
    peer->inHead = true;
    peer->headSince = Clock::now();
  }
}

// The library has no deadline for a head: one that drips in is cut here,
// and the library closes the connection it finds shut.
void CutLateHeads(Clock::time_point now) {
  for (Peer& peer : peers) {
    if (!peer.used || !peer.inHead || peer.cut || now - peer.headSince < std::chrono::seconds(kHeadSeconds)) continue;
    shutdown(peer.fd, SHUT_RDWR);
    peer.cut = true;
  }
}

// ---- Event streams ----

// Streams to resume, resumed once the lock is let go; a stream marked so
// stays suspended until then.
void Wake(Stream& stream, std::vector<MHD_Connection*>& waking) {
  if (!stream.connection || !stream.suspended) return;
  stream.suspended = false;
  waking.push_back(stream.connection);
}

void Resume(const std::vector<MHD_Connection*>& waking) {
  for (MHD_Connection* connection : waking) MHD_resume_connection(connection);
}

// What a stream has to send, or nothing for now: it sleeps until woken.
ssize_t ReadStream(void* context, std::uint64_t, char* out, std::size_t room) {
  Stream& stream = *static_cast<Stream*>(context);
  const std::lock_guard<std::mutex> held(lock);
  if (closing || stream.gone) return MHD_CONTENT_READER_END_OF_STREAM;
  std::string text;
  if (stream.hello) text += "event: hello\ndata: \n\n";
  if (stream.changed) {
    text += "event: change\ndata:";
    for (unsigned slot = 1; slot <= 10; ++slot)
      if ((stream.changed >> slot) & 1) text += " " + std::to_string(slot);
    text += "\n\n";
  }
  if (stream.keepAlive) text += ": keep-alive\n\n";
  if (text.empty() || text.size() > room) {
    stream.suspended = true;
    MHD_suspend_connection(stream.connection);
    return 0;
  }
  stream.hello = stream.keepAlive = false;
  stream.changed = 0;
  std::memcpy(out, text.data(), text.size());
  return static_cast<ssize_t>(text.size());
}

void EndStream(void* context) {
  const std::lock_guard<std::mutex> held(lock);
  static_cast<Stream*>(context)->connection = nullptr;
}

// A sleeping stream is out of the library's sight: a page that closed it
// is seen here, and the stream woken to end.
void EndGoneStreams(std::vector<MHD_Connection*>& waking) {
  for (Stream& stream : streams) {
    pollfd state{stream.fd, POLLRDHUP, 0};
    if (!stream.connection || !stream.suspended || poll(&state, 1, 0) != 1 ||
        !(state.revents & (POLLRDHUP | POLLHUP | POLLERR)))
      continue;
    stream.gone = true;
    Wake(stream, waking);
  }
}

// Every second the late heads and the streams closed, every 15 seconds a
// keep-alive on each stream.
void RunClock() {
  std::unique_lock<std::mutex> held(lock);
  Clock::time_point nextKeepAlive = Clock::now() + kKeepAliveEvery;
  while (!closing) {
    clockWake.wait_for(held, std::chrono::seconds(1));
    const Clock::time_point now = Clock::now();
    CutLateHeads(now);
    std::vector<MHD_Connection*> waking;
    EndGoneStreams(waking);
    if (now >= nextKeepAlive) {
      nextKeepAlive = now + kKeepAliveEvery;
      for (Stream& stream : streams) {
        stream.keepAlive = stream.connection != nullptr;
        Wake(stream, waking);
      }
    }
    held.unlock();
    Resume(waking);
    held.lock();
  }
}

// ---- Answers ----

MHD_Result Send(MHD_Connection* connection, unsigned status, MHD_Response* response) {
  if (!response) return MHD_NO;
  for (const auto& header : kEveryAnswer) MHD_add_response_header(response, header.name, header.value);
  const MHD_Result queued = MHD_queue_response(connection, status, response);
  MHD_destroy_response(response);
  return queued;
}

MHD_Response* Text(std::string_view text, const char* type = "text/plain; charset=utf-8") {
  MHD_Response* response =
      MHD_create_response_from_buffer(text.size(), const_cast<char*>(text.data()), MHD_RESPMEM_MUST_COPY);
  if (response) MHD_add_response_header(response, "Content-Type", type);
  return response;
}

MHD_Result NotFound(MHD_Connection* connection) { return Send(connection, 404, Text("Not found.\n")); }

MHD_Result AnswerPageFile(MHD_Connection* connection, std::string_view name) {
  PageFile file;
  if (name.empty()) name = "index.html";
  if (!FindPageFile(name, file)) return NotFound(connection);
  const char* type = "application/octet-stream";
  for (const auto& known : kContentTypes)
    if (name.ends_with(known.ending)) type = known.type;
  MHD_Response* response = MHD_create_response_from_buffer(
      file.bytes.size(), const_cast<unsigned char*>(file.bytes.data()), MHD_RESPMEM_PERSISTENT);
  if (response) MHD_add_response_header(response, "Content-Type", type);
  return Send(connection, 200, response);
}

MHD_Result AnswerSlots(MHD_Connection* connection) {
  std::string json = "{\"slots\":[";
  for (unsigned slot = 1; slot <= 10; ++slot) {
    SavedSlot save;
    if (!LookAtSavedSlot(slot, save)) continue;
    if (json.back() == '}') json += ',';
    json += "{\"slot\":" + std::to_string(slot) + ",\"size\":" + std::to_string(save.size) +
            ",\"time\":" + std::to_string(save.seconds) + "}";
  }
  json += "]}";
  return Send(connection, 200, Text(json, "application/json"));
}

void FreeBytes(void* bytes) { delete static_cast<std::vector<char>*>(bytes); }

MHD_Result AnswerSave(MHD_Connection* connection, unsigned slot) {
  if ((heldSlots.load() >> slot) & 1) {
    MHD_Response* response = Text("The game is still writing this save.\n");
    if (response) MHD_add_response_header(response, "Retry-After", "1");
    return Send(connection, 503, response);
  }
  auto* bytes = new std::vector<char>;
  SavedSlot save;
  if (!ReadSavedSlot(slot, *bytes, save)) {
    delete bytes;
    return NotFound(connection);
  }
  MHD_Response* response =
      MHD_create_response_from_buffer_with_free_callback_cls(bytes->size(), bytes->data(), FreeBytes, bytes);
  if (!response) {
    delete bytes;
    return MHD_NO;
  }
  MHD_add_response_header(response, "Content-Type", "application/octet-stream");
  MHD_add_response_header(response, "X-Talmerk-Time", std::to_string(save.seconds).c_str());
  return Send(connection, 200, response);
}

MHD_Result AnswerEvents(MHD_Connection* connection) {
  Stream* stream = nullptr;
  {
    const std::lock_guard<std::mutex> held(lock);
    for (Stream& place : streams)
      if (!stream && !place.connection) stream = &place;
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (stream) *stream = {connection, info ? info->connect_fd : -1, false, true, false, false, 0};
  }
  if (!stream)
    return Send(connection, 503,
                Text("Too many live views: at most 32 pages can follow the saves at once. Close one and try "
                     "again.\n"));
  MHD_Response* response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 1024, ReadStream, stream, EndStream);
  if (!response) {
    EndStream(stream);
    return MHD_NO;
  }
  MHD_add_response_header(response, "Content-Type", "text/event-stream");
  return Send(connection, 200, response);
}

// "GAME_1" to "GAME_10", as the page names them; 0 for anything else.
unsigned SlotNamed(std::string_view name) {
  constexpr std::string_view kPrefix = "GAME_";
  if (!name.starts_with(kPrefix)) return 0;
  name.remove_prefix(kPrefix.size());
  for (unsigned slot = 1; slot <= 10; ++slot)
    if (name == std::to_string(slot)) return slot;
  return 0;
}

// The token as the first segment, compared in time that tells nothing of
// how much of it was right.
bool TakeToken(std::string_view& path) {
  if (path.size() < kTokenLength + 2 || path[0] != '/' || path[kTokenLength + 1] != '/') return false;
  unsigned difference = 0;
  for (std::size_t i = 0; i < kTokenLength; ++i)
    difference |= static_cast<unsigned char>(path[i + 1]) ^ static_cast<unsigned char>(token[i]);
  path.remove_prefix(kTokenLength + 2);
  return difference == 0;
}

bool AllowedHost(const char* host) {
  std::string lower = host;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const std::string& allowed : allowedHosts)
    if (lower == allowed) return true;
  return false;
}

MHD_Result Answer(void*, MHD_Connection* connection, const char* url, const char* method, const char*, const char*,
                  std::size_t* uploadSize, void** request) {
  // The first call is the head's. A refusal is sent at once, and the
  // library then closes the connection; the answer to a request that fits
  // waits for the second call, so that the connection may serve the next.
  static char headSeen;
  const bool first = !*request;
  if (first) {
    *request = &headSeen;
    const std::lock_guard<std::mutex> held(lock);
    if (Peer* peer = PeerOf(connection)) peer->inHead = false;
  }
  // A name other than this machine's: a page of another site that had its
  // name point here.
  const char* host = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST);
  if (!host) return Send(connection, 400, Text("No Host header.\n"));
  if (!AllowedHost(host)) return Send(connection, 421, Text("Not this server's name.\n"));
  if (std::strcmp(method, "GET") != 0 && std::strcmp(method, "HEAD") != 0) {
    MHD_Response* response = Text("Only GET and HEAD.\n");
    if (response) MHD_add_response_header(response, "Allow", "GET, HEAD");
    return Send(connection, 405, response);
  }
  if (first) {
    // No answer here reads a body: one that comes is not taken in.
    const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    if ((length && std::strcmp(length, "0") != 0) ||
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING))
      return Send(connection, 413, Text("No request here has a body.\n"));
    return MHD_YES;
  }
  if (*uploadSize) return MHD_NO;
  std::string_view path = url;
  if (!TakeToken(path)) return NotFound(connection);
  if (path == "serve/slots") return AnswerSlots(connection);
  if (path == "serve/events") return AnswerEvents(connection);
  if (path.starts_with("serve/")) {
    const unsigned slot = SlotNamed(path.substr(6));
    return slot ? AnswerSave(connection, slot) : NotFound(connection);
  }
  return AnswerPageFile(connection, path);
}

// The path as it came: no name this server knows has an escape in it, so
// none is decoded, and "%2e%2e" or "%00" match nothing.
std::size_t KeepEscapes(void*, MHD_Connection*, char* text) { return std::strlen(text); }

// ---- Start ----

bool MakeToken() {
  unsigned char bytes[kTokenLength / 2];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return false;
  for (std::size_t i = 0; i < sizeof bytes; ++i) std::snprintf(token + 2 * i, 3, "%02x", bytes[i]);
  return true;
}

// The names a page of this server is reached by: the loopback ones and
// every address of this machine, with the port. The first address of
// another interface is the one a phone is given.
std::string AllowHosts(std::uint16_t port, bool lan) {
  const std::string suffix = ":" + std::to_string(port);
  allowedHosts = {"127.0.0.1" + suffix, "localhost" + suffix, "[::1]" + suffix};
  std::string shown = "127.0.0.1";
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return shown;
  for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr) continue;
    char text[INET6_ADDRSTRLEN];
    std::string name;
    const int family = entry->ifa_addr->sa_family;
    if (family == AF_INET &&
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text))
      name = text;
    else if (family == AF_INET6 &&
             inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr, text,
                       sizeof text))
      name = "[" + std::string(text) + "]";
    if (name.empty()) continue;
    allowedHosts.push_back(name + suffix);
    if (lan && family == AF_INET && shown == "127.0.0.1" && !name.starts_with("127.")) shown = name;
  }
  freeifaddrs(interfaces);
  return shown;
}

// The listening socket, made here so that a port in use is told as such.
int Listen(const ServeSetup& setup, std::uint16_t& port, char* why, std::size_t whySize) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(setup.port);
  address.sin_addr.s_addr = htonl(setup.lan ? INADDR_ANY : INADDR_LOOPBACK);
  const int on = 1;
  socklen_t length = sizeof address;
  if (fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
      bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 64) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
    return fd;
  }
  const int error = errno;
  if (fd >= 0) close(fd);
  if (error == EADDRINUSE)
    std::snprintf(why, whySize, "port %u is taken by another program (choose another with --port N)",
                  static_cast<unsigned>(setup.port));
  else
    std::snprintf(why, whySize, "cannot listen on port %u: %s", static_cast<unsigned>(setup.port),
                  std::strerror(error));
  return -1;
}

}  // namespace

bool StartServing(const ServeSetup& setup, ServeAddress& address, char* why, std::size_t whySize) {
  if (!MakeToken()) {
    std::snprintf(why, whySize, "no random numbers for the address: %s", std::strerror(errno));
    return false;
  }
  const int listener = Listen(setup, address.port, why, whySize);
  if (listener < 0) return false;
  address.url = "http://" + AllowHosts(address.port, setup.lan) + ":" + std::to_string(address.port) + "/" + token + "/";
  closing = false;
  server = MHD_start_daemon(
      MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, Answer, nullptr,
      MHD_OPTION_LISTEN_SOCKET, listener, MHD_OPTION_CONNECTION_LIMIT, kMaxConnections,
      MHD_OPTION_PER_IP_CONNECTION_LIMIT, kMaxPerAddress, MHD_OPTION_CONNECTION_MEMORY_LIMIT, kBytesPerConnection,
      MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds, MHD_OPTION_NOTIFY_CONNECTION, OnConnection, nullptr,
      MHD_OPTION_NOTIFY_COMPLETED, OnRequestDone, nullptr, MHD_OPTION_UNESCAPE_CALLBACK, KeepEscapes, nullptr,
      MHD_OPTION_END);
  if (!server) {
    close(listener);
    std::snprintf(why, whySize, "the web server did not start");
    return false;
  }
  clockThread = new std::thread(RunClock);
  return true;
}

void StopServing() {
  if (!server) return;
  std::vector<MHD_Connection*> waking;
  {
    const std::lock_guard<std::mutex> held(lock);
    closing = true;
    for (Stream& stream : streams) Wake(stream, waking);
  }
  clockWake.notify_all();
  clockThread->join();
  delete clockThread;
  clockThread = nullptr;
  Resume(waking);
  MHD_stop_daemon(server);
  server = nullptr;
}

void ServeHeldSlots(std::uint16_t slots) { heldSlots.store(slots); }

void ServeChangedSlots(std::uint16_t slots) {
  std::vector<MHD_Connection*> waking;
  {
    const std::lock_guard<std::mutex> held(lock);
    for (Stream& stream : streams) {
      if (stream.connection) stream.changed |= slots;
      Wake(stream, waking);
    }
  }
  Resume(waking);
}
