#pragma once
// The server of --serve: the browser page built into the program, the list
// of the slots, their saves and a stream of change notices, under a random
// token, to GET and HEAD alone, in one thread of libmicrohttpd. The thread
// that watches the files tells it which saves are still being written and
// which have changed.
#include <cstddef>
#include <cstdint>
#include <string>

struct ServeSetup {
  bool lan;            // every interface, else 127.0.0.1 alone
  std::uint16_t port;  // 0: any free one
};

// What the player is told: http://ADDRESS:PORT/TOKEN/.
struct ServeAddress {
  std::string url;
  std::uint16_t port;
};

inline constexpr unsigned kMaxEventStreams = 32;
// A request's head must be complete this long after its first byte could
// come (the connection's start, or the end of its last request).
inline constexpr unsigned kHeadSeconds = 5;

// Listens in the current game folder; false, why filled in, when it cannot
// (the port taken above all).
bool StartServing(const ServeSetup& setup, ServeAddress& address, char* why, std::size_t whySize);
void StopServing();
// Slots (bit N for slot N) whose saves are still being written: asked for,
// they get 503 until the writer is done.
void ServeHeldSlots(std::uint16_t slots);
// Slots whose saves are finished and changed: a notice on every stream.
void ServeChangedSlots(std::uint16_t slots);
