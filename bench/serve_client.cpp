/*
 * Runs a server program as a child process and talks HTTP to it over loopback sockets. Start forks
 * the program with its standard output on a pipe and takes the port and token from the address it
 * prints, which the client functions then need. Ask opens a connection, sends a request, collects
 * the raw reply and parses it. Waits for output, replies and exit are held to kPatience by polling
 * against a steady clock. Stop, which the destructor also calls, ends and reaps the child.
 */
#include "bench/serve_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

bool Server::Start(const char* program, const std::vector<std::string>& arguments) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  // Without this the parent would hold a write end itself, and read would never report the end of
  // output when the child exits early.
  close(pipeFds[1]);
  out = pipeFds[0];
  // A false return from here on leaves pid and out set, so Stop still ends the child.
  if (!ReadUntil("Ctrl+C")) return false;
  const std::size_t at = printed.find("http://127.0.0.1:");
  if (at == std::string::npos) return false;
  url = printed.substr(at, printed.find('\n', at) - at);
  port = static_cast<unsigned>(std::atoi(url.c_str() + 17));
  base = url.substr(url.find('/', 7));
  token = base.substr(1, 32);
  return token.size() == 32;
}

bool Server::ReadUntil(const char* text) {
  const Clock::time_point end = Clock::now() + kPatience;
  // The search covers all output kept so far, so a text split between two reads is still found.
  while (printed.find(text) == std::string::npos && Clock::now() < end) {
    pollfd wait{out, POLLIN, 0};
    if (poll(&wait, 1, 1000) <= 0) continue;
    char buffer[4096];
    const ssize_t got = read(out, buffer, sizeof buffer);
    if (got <= 0) return false;
    printed.append(buffer, static_cast<std::size_t>(got));
  }
  return printed.find(text) != std::string::npos;
}

long Server::Status(const char* field) const {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const std::string name = std::string(field) + ":";
  for (std::string line; std::getline(status, line);)
    if (line.rfind(name, 0) == 0) return std::atol(line.c_str() + name.size());
  return -1;
}

long Server::CpuTicks() const {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // After the command's name in parentheses: utime and stime are fields 14
  // and 15.
  std::istringstream fields(all.substr(all.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  // The first word read is field 3, since the process id and name are already cut off.
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14) ticks += std::atol(field.c_str());
  return ticks;
}

void Server::Stop() {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  const Clock::time_point end = Clock::now() + kPatience;
  int status;
  while (waitpid(pid, &status, WNOHANG) == 0 && Clock::now() < end) poll(nullptr, 0, 10);
  // Zero means still running; a child reaped by the loop gives -1 here and is not signalled again.
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  close(out);
  pid = -1;
}

int Connect(unsigned port, const char* from) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, from, &local.sin_addr);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<std::uint16_t>(port));
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a fatal SIGPIPE; a partial
    // send goes round again with the rest.
    const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::string Receive(int fd, const char* until) {
  std::string got;
  const Clock::time_point end = Clock::now() + kPatience;
  while (Clock::now() < end && !(until && got.find(until) != std::string::npos)) {
    pollfd wait{fd, POLLIN, 0};
    if (poll(&wait, 1, 200) <= 0) continue;
    char buffer[65536];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

Answer Parse(const std::string& raw) {
  Answer answer;
  const std::size_t end = raw.find("\r\n\r\n");
  if (raw.rfind("HTTP/1.", 0) != 0 || end == std::string::npos) return answer;
  answer.status = std::atoi(raw.c_str() + 9);
  // Keeps the last header's line end, which Answer::Has needs to match it.
  answer.head = raw.substr(0, end + 2);
  answer.body = raw.substr(end + 4);
  return answer;
}

Answer Ask(const Server& server, const std::string& request, const char* from) {
  const int fd = Connect(server.port, from);
  if (fd < 0) return {};
  SendAll(fd, request);
  // With no end text this waits for the server to close, so a request without "Connection: close"
  // may take the full patience.
  const Answer answer = Parse(Receive(fd));
  close(fd);
  return answer;
}

std::string Get(const Server& server, const std::string& path, const std::string& method, const std::string& host) {
  return method + " " + path + " HTTP/1.1\r\nHost: " +
         (host.empty() ? "127.0.0.1:" + std::to_string(server.port) : host) + "\r\nConnection: close\r\n\r\n";
}
