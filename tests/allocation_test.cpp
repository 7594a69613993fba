// The viewer and the off-screen platform allocate nothing: every allocation of
// this process is counted while the viewer runs. (The time zone, which the C
// library loads on first use, is set up by the fixture.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <new>

#include "app/offscreen_run.h"
#include "platform/files.h"
#include "tests/session.h"

#if defined(__SANITIZE_ADDRESS__)
#define TALMERK_COUNTS_ALLOCATIONS 0  // the sanitizer owns malloc
#else
#define TALMERK_COUNTS_ALLOCATIONS 1

namespace {
// Raised only around the stretches being measured, so that what the fixture and the test's own
// setup allocate stays out of the count.
bool counting = false;
long allocations = 0;
// Runs after the allocation and hands the block on unchanged; a null result is counted too.
void* Count(void* block) {
  if (counting) ++allocations;
  return block;
}
}  // namespace

extern "C" {
// The C library's own entry points. The replacements below must forward to these, since calling
// malloc from malloc would recurse without end.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
void* malloc(std::size_t size) { return Count(__libc_malloc(size)); }
void* calloc(std::size_t count, std::size_t size) { return Count(__libc_calloc(count, size)); }
void* realloc(void* block, std::size_t size) { return Count(__libc_realloc(block, size)); }
void free(void* block) { __libc_free(block); }
}

// Goes through the malloc above and does no counting itself, so one new counts once, not twice.
void* operator new(std::size_t size) {
  if (void* block = malloc(size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, std::size_t) noexcept { free(block); }
void operator delete[](void* block, std::size_t) noexcept { free(block); }
#endif

namespace {

using Allocations = ScratchGame;

TEST_F(Allocations, NoneWhileTheViewerRuns) {
#if !TALMERK_COUNTS_ALLOCATIONS
  GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
#else
  // A trial of the counter: one new must give exactly 1, or the zero expected at the end would
  // prove nothing.
  counting = true;
  delete new int(1);
  counting = false;
  ASSERT_EQ(allocations, 1) << "the counting allocator is not in use";

  for (int slot = 1; slot <= 9; ++slot) {
    std::vector<std::uint8_t> bytes;
    // The slot number shifts the second value: for i = 9 it is 1 in slot 1 and 2 in slot 2.
    for (int i = 0; i < 1000; ++i) bytes = bytes + Record(1 + i % 64, 1 + (i * 7 + slot) % 64, i % 4, i % 3, i % 70);
    WriteSlot(slot, bytes);
  }
  std::string tokens;
  const char* pattern[] = {"PGDN", "RIGHT", "UP", "d", "3", "LEFT", "0", "DOWN", "a", "PGUP", "F10", "ENTER", "9"};
  for (int i = 0; i < 3000; ++i) tokens += std::string(pattern[i % 13]) + " ";
  // Built before counting starts, because the vector and the strings allocate.
  const std::vector<InputEvent> keys = Keys(tokens);

  const std::filesystem::path back = std::filesystem::current_path();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  static std::uint8_t finalScreen[kScreenWidth * kScreenHeight];
  // The trial left 1 here.
  allocations = 0;
  counting = true;
  RunEvents(keys, finalScreen);
  // Still counted, so closing the files may not allocate either.
  CloseAllFiles();
  counting = false;
  ASSERT_EQ(chdir(back.c_str()), 0);
  EXPECT_EQ(allocations, 0);
  // Shows that the run really wrote a report, so the zero is not that of an idle run.
  EXPECT_NE(ReadFile("TALMERK!.TXT"), "<missing>");
#endif
}

}  // namespace
