/*
 * Names a picture after a local time and offers the caller's save numbered variants of that name
 * until one isn't taken.
 */
#include "platform/screenshot_name.h"

#include <cstdio>

namespace {

// Far more than anyone presses PrintScreen in a second.
constexpr int kMostCopies = 1000;

}  // namespace

std::string ScreenshotName(const std::tm& local, int copy) {
  char name[96];
  std::snprintf(name, sizeof name, "talmerk-%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  // Copy 1 goes unnumbered; copy 2 ends in "-2.png".
  return std::string(name) + (copy > 1 ? "-" + std::to_string(copy) : "") + ".png";
}

Saved SaveUnderFreeName(const std::tm& local, const std::function<Saved(const std::string&)>& save,
                        std::string& name) {
  Saved saved = Saved::kNameTaken;
  // After 1000 taken names the result stays kNameTaken, and name holds the last one tried.
  for (int copy = 1; copy <= kMostCopies && saved == Saved::kNameTaken; ++copy) {
    name = ScreenshotName(local, copy);
    saved = save(name);
  }
  return saved;
}
