// The screenshots' names: the local time of the shot, and a number for more
// pictures in the same second, so that none takes the place of a file.
#include <set>

#include "platform/window/screenshot_name.h"
#include "tests/session.h"

namespace {

std::string Name(const std::tm& local, int copy) {
  char name[kScreenshotNameRoom];
  ScreenshotName(local, copy, name);
  return name;
}

TEST(ScreenshotName, IsTheTimeOfTheShotAndTheCopy) {
  EXPECT_EQ(Name(Calendar(1970, 1, 1, 0, 0, 0), 1), "talmerk-19700101-000000.png");
  EXPECT_EQ(Name(Calendar(2026, 12, 24, 0, 5, 5), 1), "talmerk-20261224-000505.png");
  EXPECT_EQ(Name(Calendar(2026, 12, 24, 0, 5, 5), 2), "talmerk-20261224-000505-2.png");
  EXPECT_EQ(Name(Calendar(2026, 12, 24, 23, 59, 60), 12), "talmerk-20261224-235960-12.png");
}

TEST(ScreenshotName, ThePictureTakesTheFirstFreeName) {
  const std::tm when = Calendar(2026, 1, 2, 3, 4, 5);
  std::set<std::string> taken{"talmerk-20260102-030405.png", "talmerk-20260102-030405-2.png"};
  std::vector<std::string> tried;
  char name[kScreenshotNameRoom];
  const auto save = [&](const char* tryName) {
    tried.push_back(tryName);
    return taken.insert(tryName).second ? Saved::kYes : Saved::kNameTaken;
  };
  EXPECT_EQ(SaveUnderFreeName(when, save, name), Saved::kYes);
  EXPECT_STREQ(name, "talmerk-20260102-030405-3.png");
  EXPECT_EQ(tried.size(), 3u);
  // The next one in that second.
  EXPECT_EQ(SaveUnderFreeName(when, save, name), Saved::kYes);
  EXPECT_STREQ(name, "talmerk-20260102-030405-4.png");

  // Any other failure ends the tries.
  tried.clear();
  EXPECT_EQ(SaveUnderFreeName(when, [&](const char* tryName) { tried.push_back(tryName); return Saved::kFailed; },
                              name),
            Saved::kFailed);
  EXPECT_EQ(tried, std::vector<std::string>{"talmerk-20260102-030405.png"});
  EXPECT_STREQ(name, "talmerk-20260102-030405.png");

  // Every name taken: the tries end too.
  EXPECT_EQ(SaveUnderFreeName(when, [](const char*) { return Saved::kNameTaken; }, name), Saved::kNameTaken);
  EXPECT_STREQ(name, "talmerk-20260102-030405-1000.png");
}

}  // namespace
