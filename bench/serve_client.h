#pragma once
// A server of saves (talmerk --serve, or the benchmark's floor) run headless
// in a game folder, and a client that talks to it over loopback alone
// (127.0.0.1, and 127.0.0.2 to 127.0.0.11 standing for other hosts), every
// wait bounded: for the tests and the benchmark.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

using Clock = std::chrono::steady_clock;
inline constexpr auto kPatience = std::chrono::seconds(20);  // for anything that must happen

struct Server {
  pid_t pid = -1;
  int out = -1;
  std::string printed;    // its standard output so far
  std::string url, base;  // http://127.0.0.1:PORT/TOKEN/, and /TOKEN/
  std::string token;
  unsigned port = 0;

  ~Server() { Stop(); }
  Server() = default;
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Runs program with arguments, without a display; true once it has
  // printed its address and "Ctrl+C".
  bool Start(const char* program, const std::vector<std::string>& arguments);
  // Reads its output until text is in it; false when it ended first.
  bool ReadUntil(const char* text);
  // From /proc: resident and peak resident memory in KiB, threads, and the
  // CPU time used so far in clock ticks.
  long Status(const char* field) const;
  long CpuTicks() const;
  void Stop();
};

// A connection from address from; -1 when it was refused.
int Connect(unsigned port, const char* from = "127.0.0.1");
bool SendAll(int fd, std::string_view bytes);
// What came until the server closed the connection, or until the text
// until came, within the patience.
std::string Receive(int fd, const char* until = nullptr);

struct Answer {
  int status = 0;
  std::string head, body;
  bool Has(const std::string& header) const { return head.find("\r\n" + header + "\r\n") != std::string::npos; }
};
Answer Parse(const std::string& raw);
// One request on a connection of its own.
Answer Ask(const Server& server, const std::string& request, const char* from = "127.0.0.1");
// A request of path with its Host (the server's own unless given) that
// closes its connection.
std::string Get(const Server& server, const std::string& path, const std::string& method = "GET",
                const std::string& host = "");
