#pragma once
// The screenshots' files, named by the local time of the shot:
// talmerk-YYYYMMDD-HHMMSS.png, and for more pictures in the same second
// talmerk-YYYYMMDD-HHMMSS-2.png, -3 and so on, so that a picture never takes
// the place of a file.
#include <cstddef>
#include <ctime>

inline constexpr std::size_t kScreenshotNameRoom = 48;
// Far more than anyone presses PrintScreen in a second.
inline constexpr int kMostScreenshotCopies = 1000;

// The name of the copy-th picture (from 1) of that second.
void ScreenshotName(const std::tm& local, int copy, char (&name)[kScreenshotNameRoom]);

enum class Saved { kYes, kNameTaken, kFailed };
// Tries the names of that second in turn while save (a call on the name)
// finds them taken; save creates its file only where no file has that name.
// name: the last one tried.
template <typename Save>
Saved SaveUnderFreeName(const std::tm& local, Save save, char (&name)[kScreenshotNameRoom]) {
  Saved saved = Saved::kNameTaken;
  for (int copy = 1; copy <= kMostScreenshotCopies && saved == Saved::kNameTaken; ++copy) {
    ScreenshotName(local, copy, name);
    saved = save(static_cast<const char*>(name));
  }
  return saved;
}
