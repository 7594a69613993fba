// talmerk --serve beside its floor (serve_floor.cpp), turn about, each in a
// copy of the demo game folder, headless: CPU time and memory idle, then
// with twenty pages following the saves (twenty event streams from
// 127.0.0.2 to 127.0.0.11, each fetching the save named in every notice)
// while a writer saves GAME_1 ten times a second; and the time from the
// writer's close to the new save's bytes at a page. Loopback only.
//
//   talmerk-serve-bench [--rounds N] [--seconds S]
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/serve_client.h"

namespace {

constexpr int kPages = 20;
constexpr auto kSaveEvery = std::chrono::milliseconds(100);

struct Figures {
  double idleCpu, idleResident, threads, loadCpu, loadPeak, latency;
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double MillisecondsOfTicks(long ticks) { return 1000.0 * static_cast<double>(ticks) / sysconf(_SC_CLK_TCK); }

// A save that tells which one it is: its number in its first eight bytes.
void Save(const std::string& folder, int number) {
  char bytes[448] = {};
  std::snprintf(bytes, sizeof bytes, "%08d", number);
  std::ofstream(folder + "/GAME_1/TALMERK.DAT", std::ios::binary).write(bytes, sizeof bytes);
}

Figures Run(const char* program, bool isTalmerk, int seconds) {
  char name[] = "/tmp/talmerk-serve-bench-XXXXXX";
  const std::string folder = mkdtemp(name);
  std::system(("cp -r " PROJECT_SOURCE "/demo/. '" + folder + "'").c_str());
  Server server;
  std::vector<std::string> arguments{folder};
  if (isTalmerk) arguments = {"--serve", "--port", "0", folder};
  if (!server.Start(program, arguments)) {
    std::fprintf(stderr, "talmerk-serve-bench: %s did not start\n", program);
    std::exit(1);
  }
  Figures figures{};
  // Idle, once its start-up (the watches set after the address is printed)
  // is over.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  long ticks = server.CpuTicks();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  figures.idleCpu = MillisecondsOfTicks(server.CpuTicks() - ticks) / seconds;
  figures.idleResident = static_cast<double>(server.Status("VmRSS"));

  // Twenty pages.
  std::vector<Clock::time_point> closed(static_cast<std::size_t>(seconds * 20 + 10));
  std::atomic<int> lastSaved{-1};
  std::atomic<bool> stop{false};
  std::mutex latencyLock;
  std::vector<double> latencies;
  std::vector<std::thread> pages;
  std::atomic<int> following{0};
  for (int i = 0; i < kPages; ++i)
    pages.emplace_back([&, i] {
      const std::string from = "127.0.0." + std::to_string(2 + i % 10);
      const int stream = Connect(server.port, from.c_str());
      SendAll(stream, Get(server, server.base + "serve/events"));
      std::string got = Receive(stream, "\r\n\r\n");
      ++following;
      while (!stop) {
        got += Receive(stream, "event: change");
        const std::size_t at = got.find("event: change");
        if (at == std::string::npos || stop) continue;
        got.erase(0, at + 13);
        const Answer save = Ask(server, Get(server, server.base + "serve/GAME_1"), from.c_str());
        const Clock::time_point now = Clock::now();
        const int number = std::atoi(save.body.substr(0, 8).c_str());
        if (save.status != 200 || number < 0 || number > lastSaved) continue;
        const std::lock_guard<std::mutex> held(latencyLock);
        latencies.push_back(std::chrono::duration<double, std::milli>(now - closed[static_cast<std::size_t>(number)])
                                .count());
      }
      close(stream);
    });
  while (following < kPages) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ticks = server.CpuTicks();
  const Clock::time_point start = Clock::now();
  for (int number = 0; Clock::now() - start < std::chrono::seconds(seconds); ++number) {
    Save(folder, number);
    closed[static_cast<std::size_t>(number)] = Clock::now();
    lastSaved = number;
    std::this_thread::sleep_until(start + (number + 1) * kSaveEvery);
  }
  figures.loadCpu = MillisecondsOfTicks(server.CpuTicks() - ticks) / seconds;
  figures.loadPeak = static_cast<double>(server.Status("VmHWM"));
  figures.threads = static_cast<double>(server.Status("Threads"));
  stop = true;
  // The streams end with the server.
  server.Stop();
  for (std::thread& page : pages) page.join();
  figures.latency = Median(latencies);
  std::system(("rm -rf '" + folder + "'").c_str());
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 3, seconds = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::max(1, std::atoi(argv[i + 1]));
  }
  std::vector<Figures> talmerk, floor;
  for (int round = 0; round < rounds; ++round) {
    // Turn about: each first in every other round.
    if (round % 2) floor.push_back(Run(FLOOR_PROGRAM, false, seconds));
    talmerk.push_back(Run(TALMERK_PROGRAM, true, seconds));
    if (!(round % 2)) floor.push_back(Run(FLOOR_PROGRAM, false, seconds));
  }
  std::printf("talmerk --serve beside its floor, %d rounds of %d s turn about, medians\n", rounds, seconds);
  std::printf("%-44s %10s %10s %7s\n", "", "talmerk", "floor", "ratio");
  const struct {
    const char* name;
    double Figures::*field;
  } rows[] = {
      {"idle: CPU, ms per s", &Figures::idleCpu},
      {"idle: resident, KiB", &Figures::idleResident},
      {"20 pages, 10 saves/s: CPU, ms per s", &Figures::loadCpu},
      {"20 pages, 10 saves/s: peak resident, KiB", &Figures::loadPeak},
      {"20 pages, 10 saves/s: threads", &Figures::threads},
      {"writer's close to the bytes at a page, ms", &Figures::latency},
  };
  for (const auto& row : rows) {
    std::vector<double> a, b;
    for (const Figures& f : talmerk) a.push_back(f.*row.field);
    for (const Figures& f : floor) b.push_back(f.*row.field);
    const double x = Median(a), y = Median(b);
    std::printf("%-44s %10.2f %10.2f %7.2f\n", row.name, x, y, y > 0 ? x / y : 0.0);
  }
  return 0;
}
