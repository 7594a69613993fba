// The screenshots' names: the local time of the shot, and a number for more
// pictures in the same second, so that none takes the place of a file.
#include <set>

#include "platform/screenshot_name.h"
#include "tests/session.h"

namespace {

TEST(ScreenshotName, IsTheTimeOfTheShotAndTheCopy) {
  EXPECT_EQ(ScreenshotName(Calendar(1970, 1, 1, 0, 0, 0), 1), "talmerk-19700101-000000.png");
  EXPECT_EQ(ScreenshotName(Calendar(2026, 12, 24, 0, 5, 5), 1), "talmerk-20261224-000505.png");
  EXPECT_EQ(ScreenshotName(Calendar(2026, 12, 24, 0, 5, 5), 2), "talmerk-20261224-000505-2.png");
  EXPECT_EQ(ScreenshotName(Calendar(2026, 12, 24, 23, 59, 60), 12), "talmerk-20261224-235960-12.png");
}

TEST(ScreenshotName, ThePictureTakesTheFirstFreeName) {
  const std::tm when = Calendar(2026, 1, 2, 3, 4, 5);
  std::set<std::string> taken{"talmerk-20260102-030405.png", "talmerk-20260102-030405-2.png"};
  std::vector<std::string> tried;
  std::string name;
  const auto save = [&](const std::string& tryName) {
    tried.push_back(tryName);
    return taken.insert(tryName).second ? Saved::kYes : Saved::kNameTaken;
  };
  EXPECT_EQ(SaveUnderFreeName(when, save, name), Saved::kYes);
  EXPECT_EQ(name, "talmerk-20260102-030405-3.png");
  EXPECT_EQ(tried.size(), 3u);
  // The next one in that second.
  EXPECT_EQ(SaveUnderFreeName(when, save, name), Saved::kYes);
  EXPECT_EQ(name, "talmerk-20260102-030405-4.png");

  // Any other failure ends the tries.
  tried.clear();
  EXPECT_EQ(SaveUnderFreeName(when, [&](const std::string& tryName) { tried.push_back(tryName); return Saved::kFailed; },
                              name),
            Saved::kFailed);
  EXPECT_EQ(tried, std::vector<std::string>{"talmerk-20260102-030405.png"});
  EXPECT_EQ(name, "talmerk-20260102-030405.png");

  // Every name taken: the tries end too.
  EXPECT_EQ(SaveUnderFreeName(when, [](const std::string&) { return Saved::kNameTaken; }, name), Saved::kNameTaken);
  EXPECT_EQ(name, "talmerk-20260102-030405-1000.png");
}

}  // namespace
