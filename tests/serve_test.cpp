// talmerk --serve from outside, as a phone and as an attacker on the
// network would see it: only over loopback (127.0.0.1, and 127.0.0.2 to
// 127.0.0.11 for other hosts), every wait bounded.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/serve_client.h"
#include "gtest/gtest.h"
#include "platform/indexed_png.h"

namespace {

// ---- Folders ----

struct TempFolder {
  std::string path;
  TempFolder() {
    char name[] = "/tmp/talmerk-serve-XXXXXX";
    path = mkdtemp(name);
  }
  ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A save in every slot the window would show, and everything else a folder
// may hold that must never go out.
void MakeHostileFolder(const TempFolder& outside, const TempFolder& game) {
  WriteFile(outside / "TALMERK.DAT", "outside");
  mkdir((outside / "GAME_2").c_str(), 0755);
  WriteFile(outside / "GAME_2/TALMERK.DAT", "outside");
  for (const char* folder : {"GAME_1", "GAME_3", "GAME_4", "GAME_5", "GAME_6", "GAME_7", "game_9", "GAME_10"})
    mkdir((game / folder).c_str(), 0755);
  WriteFile(game / "GAME_1/TALMERK.DAT", "slot one");
  WriteFile(game / "GAME_1/OTHER.DAT", "other");
  WriteFile(game / "SECRET.TXT", "secret");
  symlink((outside / "GAME_2").c_str(), (game / "GAME_2").c_str());                  // a folder out of it
  symlink((outside / "TALMERK.DAT").c_str(), (game / "GAME_3/TALMERK.DAT").c_str());  // a file out of it
  mkfifo((game / "GAME_4/TALMERK.DAT").c_str(), 0644);
  symlink("/dev/zero", (game / "GAME_5/TALMERK.DAT").c_str());
  mkdir((game / "GAME_6/TALMERK.DAT").c_str(), 0755);
  truncate((WriteFile(game / "GAME_7/TALMERK.DAT", ""), game / "GAME_7/TALMERK.DAT").c_str(), 1LL << 40);
  symlink("GAME_1", (game / "GAME_8").c_str());  // inside: shown as the window shows it
  WriteFile(game / "game_9/talmerk.dat", "slot nine");
  symlink((game / "GAME_1/TALMERK.DAT").c_str(), (game / "GAME_10/TALMERK.DAT").c_str());  // absolute
}

class Serve : public testing::Test {
 protected:
  void SetUp() override {
    MakeHostileFolder(outside, game);
    ASSERT_TRUE(server.Start(TALMERK_PROGRAM, {"--serve", "--port", "0", game.path})) << server.printed;
  }
  TempFolder outside, game;
  Server server;
};

TEST_F(Serve, EveryRequestGetsItsStatus) {
  const std::string& t = server.token;
  std::string upper = t;
  for (char& c : upper) c = static_cast<char>(std::toupper(c));
  std::string wrong = t;
  wrong[31] = wrong[31] == '0' ? '1' : '0';
  const std::string host = "127.0.0.1:" + std::to_string(server.port);
  const std::string longUrl = "/" + t + "/" + std::string(20000, 'a');
  std::string manyHeaders = "GET /" + t + "/serve/slots HTTP/1.1\r\nHost: " + host + "\r\n";
  for (int i = 0; i < 2000; ++i) manyHeaders += "X-" + std::to_string(i) + ": x\r\n";
  manyHeaders += "\r\n";
#ifdef TALMERK_HAS_PAGE
  constexpr int kPage = 200;
#else
  constexpr int kPage = 404;
#endif
  const struct {
    std::string request;
    int status;
  } cases[] = {
      // The page, the list and the saves the window shows.
      {Get(server, "/" + t + "/"), kPage},
      {Get(server, "/" + t + "/talmerk.wasm"), kPage},
      {Get(server, "/" + t + "/serve/slots"), 200},
      {Get(server, "/" + t + "/serve/GAME_1"), 200},
      {Get(server, "/" + t + "/serve/GAME_8"), 200},  // a link to GAME_1 inside the folder
      {Get(server, "/" + t + "/serve/GAME_9"), 200},  // game_9/talmerk.dat
      {Get(server, "/" + t + "/serve/GAME_1", "HEAD"), 200},
      // Saves that are none, or lie outside.
      {Get(server, "/" + t + "/serve/GAME_2"), 404},   // folder link out of the game folder
      {Get(server, "/" + t + "/serve/GAME_3"), 404},   // file link out of it
      {Get(server, "/" + t + "/serve/GAME_4"), 404},   // FIFO
      {Get(server, "/" + t + "/serve/GAME_5"), 404},   // link to /dev/zero
      {Get(server, "/" + t + "/serve/GAME_6"), 404},   // a directory named TALMERK.DAT
      {Get(server, "/" + t + "/serve/GAME_7"), 404},   // 1 TiB sparse
      {Get(server, "/" + t + "/serve/GAME_10"), 404},  // absolute link, even into the folder
      // Other files, and traversal in every encoding.
      {Get(server, "/" + t + "/SECRET.TXT"), 404},
      {Get(server, "/" + t + "/talmerk-demo.js"), 404},
      {Get(server, "/" + t + "/serve/OTHER.DAT"), 404},
      {Get(server, "/" + t + "/serve/GAME_1/OTHER.DAT"), 404},
      {Get(server, "/" + t + "/../" + t + "/SECRET.TXT"), 404},
      {Get(server, "/" + t + "/serve/../SECRET.TXT"), 404},
      {Get(server, "/" + t + "/%2e%2e/SECRET.TXT"), 404},
      {Get(server, "/" + t + "/%2E%2E%2FSECRET.TXT"), 404},
      {Get(server, "/" + t + "/..%2fSECRET.TXT"), 404},
      {Get(server, "/" + t + "/%252e%252e%252fSECRET.TXT"), 404},
      {Get(server, "/" + t + "/%c0%ae%c0%ae/SECRET.TXT"), 404},
      {Get(server, "/" + t + "/..\\SECRET.TXT"), 404},
      {Get(server, "/" + t + "//etc/passwd"), 404},
      {Get(server, "/" + t + "/serve/GAME_%31"), 404},
      {Get(server, "/" + t + "/serve/GAME_1%00"), 404},
      {Get(server, "/" + t + "/serve/GAME_01"), 404},
      {Get(server, "/" + t + "/serve/GAME_0"), 404},
      {Get(server, "/" + t + "/serve/GAME_11"), 404},
      {Get(server, "/" + t + "/serve/game_1"), 404},
      {Get(server, "/" + t + "/serve/"), 404},
      // Tokens.
      {Get(server, "/"), 404},
      {Get(server, "/" + t), 404},
      {Get(server, "/" + wrong + "/serve/slots"), 404},
      {Get(server, "/" + t.substr(0, 31) + "/serve/slots"), 404},
      {Get(server, "/" + upper + "/serve/slots"), 404},
      {Get(server, "/" + t + "0/serve/slots"), 404},
      {Get(server, "/%" + t.substr(1) + "/serve/slots"), 404},
      // Methods.
      {Get(server, "/" + t + "/serve/slots", "POST"), 405},
      {Get(server, "/" + t + "/serve/slots", "PUT"), 405},
      {Get(server, "/" + t + "/serve/slots", "DELETE"), 405},
      {Get(server, "/" + t + "/serve/slots", "OPTIONS"), 405},
      {Get(server, "/" + t + "/serve/slots", "PATCH"), 405},
      {Get(server, "/" + t + "/serve/slots", "BREW"), 405},
      // Hosts.
      {Get(server, "/" + t + "/serve/slots", "GET", "localhost:" + std::to_string(server.port)), 200},
      {Get(server, "/" + t + "/serve/slots", "GET", "LOCALHOST:" + std::to_string(server.port)), 200},
      {Get(server, "/" + t + "/serve/slots", "GET", "[::1]:" + std::to_string(server.port)), 200},
      {Get(server, "/" + t + "/serve/slots", "GET", "evil.example:" + std::to_string(server.port)), 421},
      {Get(server, "/" + t + "/serve/slots", "GET", "127.0.0.1"), 421},
      {Get(server, "/" + t + "/serve/slots", "GET", "127.0.0.1:1"), 421},
      {"GET /" + t + "/serve/slots HTTP/1.1\r\nConnection: close\r\n\r\n", 400},
      {"GET /" + t + "/serve/slots HTTP/1.0\r\n\r\n", 400},
      // Bodies, which no answer reads.
      {"GET /" + t + "/serve/slots HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: 3\r\n\r\nabc", 413},
      {"GET /" + t + "/serve/slots HTTP/1.1\r\nHost: " + host + "\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
       413},
      {"POST /" + t + "/serve/slots HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: 100000000\r\n\r\nabc", 405},
      // Heads too big.
      {Get(server, longUrl), 414},
      {manyHeaders, 431},
  };
  for (const auto& c : cases) {
    const Answer answer = Ask(server, c.request);
    // The table as run: the request line and any head line but the usual
    // two, cut short.
    std::string line = c.request.substr(0, c.request.find('\r'));
    for (std::size_t at = c.request.find("\r\n"); at != std::string::npos && at + 2 < c.request.size();
         at = c.request.find("\r\n", at + 2)) {
      const std::string header = c.request.substr(at + 2, c.request.find("\r\n", at + 2) - at - 2);
      if (!header.empty() && header != "Connection: close" && header != "Host: " + host)
        line += " + " + header.substr(0, 40);
    }
    line = line.substr(0, 110);
    std::printf("%-110s %d %d\n", line.c_str(), c.status, answer.status);
    EXPECT_EQ(answer.status, c.status) << line;
    if (answer.status != 200 && answer.status != 404) continue;
    for (const char* header : {"Cache-Control: no-store", "X-Content-Type-Options: nosniff",
                               "Referrer-Policy: no-referrer"})
      EXPECT_TRUE(answer.Has(header)) << line << ": " << header;
  }
}

TEST_F(Serve, ListsAndHandsOutOnlyTheSavesInTheFolder) {
  const Answer list = Ask(server, Get(server, server.base + "serve/slots"));
  EXPECT_TRUE(list.Has("Content-Type: application/json"));
  struct stat one, nine;
  ASSERT_EQ(stat((game / "GAME_1/TALMERK.DAT").c_str(), &one), 0);
  ASSERT_EQ(stat((game / "game_9/talmerk.dat").c_str(), &nine), 0);
  const std::string t1 = std::to_string(one.st_mtime), t9 = std::to_string(nine.st_mtime);
  EXPECT_EQ(list.body, "{\"slots\":[{\"slot\":1,\"size\":8,\"time\":" + t1 + "},{\"slot\":8,\"size\":8,\"time\":" + t1 +
                           "},{\"slot\":9,\"size\":9,\"time\":" + t9 + "}]}");
  const Answer save = Ask(server, Get(server, server.base + "serve/GAME_9"));
  EXPECT_EQ(save.body, "slot nine");
  EXPECT_TRUE(save.Has("X-Talmerk-Time: " + t9));
  EXPECT_TRUE(save.Has("Content-Type: application/octet-stream"));
  EXPECT_TRUE(save.head.find("Content-Security-Policy: default-src 'self'; script-src 'self' 'wasm-unsafe-eval';") !=
              std::string::npos);
  // Two requests on one connection, both answered.
  const int fd = Connect(server.port);
  const std::string first = Get(server, server.base + "serve/GAME_9");
  SendAll(fd, first.substr(0, first.find("Connection: close\r\n")) + "\r\n" + first);
  const std::string both = Receive(fd);
  close(fd);
  EXPECT_EQ(both.find("slot nine") != std::string::npos && both.rfind("slot nine") > both.find("slot nine"), true)
      << both;
  // HEAD: the same head, no body.
  const Answer head = Ask(server, Get(server, server.base + "serve/GAME_9", "HEAD"));
  EXPECT_TRUE(head.Has("Content-Length: 9"));
  EXPECT_EQ(head.body, "");
}

// Event streams: one opened, its hello; a save written: a notice naming it.
int OpenStream(const Server& server, const char* from) {
  const int fd = Connect(server.port, from);
  if (fd >= 0) SendAll(fd, Get(server, server.base + "serve/events"));
  return fd;
}

TEST_F(Serve, TwentyPagesFollowTheSaves) {
  std::vector<int> streams;
  for (int i = 0; i < 20; ++i) {
    const std::string from = "127.0.0." + std::to_string(2 + i % 10);
    streams.push_back(OpenStream(server, from.c_str()));
    ASSERT_GE(streams.back(), 0);
    const std::string hello = Receive(streams.back(), "event: hello\ndata: \n\n");
    ASSERT_NE(hello.find("Content-Type: text/event-stream"), std::string::npos) << hello;
    // Its page and the saves at the same time.
    EXPECT_EQ(Ask(server, Get(server, server.base + "serve/slots"), from.c_str()).status, 200);
    EXPECT_EQ(Ask(server, Get(server, server.base + "serve/GAME_1"), from.c_str()).body, "slot one");
  }
  {
    std::ofstream save(game / "GAME_1/TALMERK.DAT", std::ios::binary);
    save << "slot one again";
  }
  // GAME_8 is a link to GAME_1, GAME_10's file an absolute link to it: the
  // window shows all three, the server hands out the first two.
  for (const int fd : streams) {
    EXPECT_NE(Receive(fd, "\n\n").find("event: change\ndata: 1 8 10\n\n"), std::string::npos);
    close(fd);
  }
  EXPECT_EQ(Ask(server, Get(server, server.base + "serve/GAME_8")).body, "slot one again");
}

TEST_F(Serve, AThirtyThirdStreamIsTurnedAway) {
  std::vector<int> streams;
  for (int i = 0; i < 32; ++i) {
    const std::string from = "127.0.0." + std::to_string(2 + i % 10);
    streams.push_back(OpenStream(server, from.c_str()));
    ASSERT_NE(Receive(streams.back(), "event: hello\ndata: \n\n").find("event: hello"), std::string::npos);
  }
  const Answer refused = Ask(server, Get(server, server.base + "serve/events"));
  EXPECT_EQ(refused.status, 503);
  EXPECT_NE(refused.body.find("at most 32 pages"), std::string::npos);
  close(streams.back());
  // Its place is free again once the server has seen it go.
  const Clock::time_point end = Clock::now() + kPatience;
  int status = 0;
  while (Clock::now() < end && status != 200) {
    const int fd = OpenStream(server, "127.0.0.1");
    status = Parse(Receive(fd, "\r\n\r\n")).status;
    close(fd);
  }
  EXPECT_EQ(status, 200);
  for (const int fd : streams) close(fd);
}

TEST_F(Serve, ASaveStillBeingWrittenIsNotHandedOut) {
  const int stream = OpenStream(server, "127.0.0.1");
  Receive(stream, "event: hello\ndata: \n\n");
  // A writer that goes on writing, a byte at a time, until the server has
  // been seen to hold the save back.
  const int writer = open((game / "GAME_1/TALMERK.DAT").c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(writer, 0);
  Answer answer;
  const Clock::time_point end = Clock::now() + kPatience;
  while (Clock::now() < end && answer.status != 503) {
    ASSERT_EQ(write(writer, "x", 1), 1);
    answer = Ask(server, Get(server, server.base + "serve/GAME_1"));
  }
  EXPECT_EQ(answer.status, 503);
  EXPECT_TRUE(answer.Has("Retry-After: 1"));
  ASSERT_EQ(write(writer, "done", 4), 4);
  close(writer);
  EXPECT_NE(Receive(stream, "data: 1 8 10\n\n").find("event: change\ndata: 1 8 10\n\n"), std::string::npos);
  EXPECT_TRUE(Ask(server, Get(server, server.base + "serve/GAME_1")).body.ends_with("xdone"));
  close(stream);
}

// An endless head from one connection: cut at the connection's limit, the
// server's memory as it was.
TEST_F(Serve, AnEndlessHeadLeavesMemoryFlat) {
  ASSERT_EQ(Ask(server, Get(server, server.base + "serve/slots")).status, 200);
  const long before = server.Status("VmRSS");
  for (const bool lineEnds : {true, false}) {
    for (int round = 0; round < 8; ++round) {
      const int fd = Connect(server.port);
      ASSERT_GE(fd, 0);
      std::string head = "GET " + server.base + "serve/slots HTTP/1.1\r\n";
      const std::string line = lineEnds ? "X-Flood: " + std::string(100, 'x') + "\r\n" : std::string(4096, 'x');
      // Until the server closes it; more than loopback's socket buffers take
      // while the server is slow to read.
      bool open = SendAll(fd, head);
      for (int i = 0; open && i < (64 << 20) / static_cast<int>(line.size()); ++i) open = SendAll(fd, line);
      EXPECT_FALSE(open) << "the server took 64 MiB of head";
      close(fd);
    }
  }
  EXPECT_LT(server.Status("VmRSS") - before, 4096) << "KiB more after the flood";
  EXPECT_EQ(Ask(server, Get(server, server.base + "serve/slots")).status, 200);
}

// Heads dripping in, a byte now and then, from ten other hosts: the page
// still loads, and the dripping connections are cut.
TEST_F(Serve, SlowHeadsFromTenHostsDoNotShutThePageOut) {
  std::vector<int> drips;
  for (int host = 2; host <= 11; ++host)
    for (int i = 0; i < 64; ++i) {
      const std::string from = "127.0.0." + std::to_string(host);
      const int fd = Connect(server.port, from.c_str());
      if (fd >= 0) drips.push_back(fd);
    }
  const std::string head = "GET " + server.base + "serve/slots HTTP/1.1\r\nHost: 127.0.0.1:" +
                           std::to_string(server.port) + "\r\n";
  const Clock::time_point end = Clock::now() + kPatience;
  std::size_t at = 0;
  bool loaded = false;
  int open = 0;
  do {
    for (const int fd : drips) send(fd, head.data() + at % head.size(), 1, MSG_NOSIGNAL);
    ++at;
    if (!loaded)
      loaded = Ask(server, Get(server, server.base + "serve/slots")).status == 200 &&
               Ask(server, Get(server, server.base + "serve/GAME_1")).body == "slot one";
    open = 0;
    for (const int fd : drips) {
      pollfd wait{fd, POLLIN, 0};
      char byte;
      if (poll(&wait, 1, 0) == 0 || recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0) ++open;
    }
    poll(nullptr, 0, 500);  // the drip's pace
  } while (Clock::now() < end && (open > 0 || !loaded));
  EXPECT_TRUE(loaded);
  EXPECT_EQ(open, 0) << "slow heads not cut";
  for (const int fd : drips) close(fd);
}

TEST(ServeStart, ATakenPortIsTold) {
  const int taken = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(taken, 1), 0);
  getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string port = std::to_string(ntohs(address.sin_port));
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " TALMERK_PROGRAM " --serve --port " + port +
                              " " PROJECT_SOURCE "/demo 2>&1";
  FILE* run = popen(command.c_str(), "r");
  char said[512] = "";
  const std::size_t got = std::fread(said, 1, sizeof said - 1, run);
  said[got] = '\0';
  const int status = pclose(run);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(std::string(said), "talmerk: port " + port + " is taken by another program (choose another with --port N)\n");
  close(taken);
}

// The printed code read back by a camera's decoder from a picture of it.
TEST(ServeStart, TheCodeReadsAsTheAddress) {
  Server server;
  ASSERT_TRUE(server.Start(TALMERK_PROGRAM, {"--serve", "--port", "0", PROJECT_SOURCE "/demo"}));
  // The blocks back into modules, two rows to a line.
  std::vector<std::vector<bool>> rows;
  const std::string code = server.printed.substr(server.printed.find("\n\n", server.printed.find("http://")) + 2);
  for (std::size_t at = 0; at < code.size() && code[at] != '\n';) {
    const std::size_t end = code.find('\n', at);
    std::vector<bool> top, bottom;
    for (std::size_t i = at; i < end;) {
      const bool block = code[i] != ' ';
      const std::string glyph = block ? code.substr(i, 3) : " ";
      top.push_back(glyph == "\u2580" || glyph == "\u2588");
      bottom.push_back(glyph == "\u2584" || glyph == "\u2588");
      i += glyph.size();
    }
    rows.push_back(top);
    rows.push_back(bottom);
    at = end + 1;
  }
  ASSERT_GT(rows.size(), 21u);
  // Four pixels to a module, dark as colour 0 on white 15.
  constexpr int kScale = 4;
  const int width = static_cast<int>(rows[0].size()) * kScale, height = static_cast<int>(rows.size()) * kScale;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[static_cast<std::size_t>(y * width + x)] = rows[y / kScale][x / kScale] ? 0 : 15;
  TempFolder folder;
  const std::vector<std::uint8_t> png = EncodeIndexedPng(pixels.data(), width, height);
  WriteFile(folder / "code.png", std::string(png.begin(), png.end()));
  FILE* decoder = popen(("zbarimg --quiet --raw '" + folder / "code.png" + "' 2>/dev/null").c_str(), "r");
  char read[512] = "";
  read[std::fread(read, 1, sizeof read - 1, decoder)] = '\0';
  pclose(decoder);
  EXPECT_EQ(std::string(read), server.url + "\n");
}

}  // namespace
