// talmerk-replay: its key tokens, the screenshot file and where the report goes.
#include <cstdlib>
#include <optional>
#include <vector>

#include "app/key_tokens.h"
#include "platform/screen.h"
#include "tests/png_reader.h"
#include "tests/session.h"

namespace {

using Replay = ScratchGame;

// The blank-separated form is the reference. The others use tabs, line feeds, CR LF and mixed
// runs, also before the first token and after the last, and must give the same events without
// empty ones.
TEST(KeyTokens, AnyWhiteSpaceSeparatesThem) {
  const std::vector<InputEvent> blanks = Keys("d RIGHT 2 CLICK:120,90 ESC");
  for (const char* tokens : {"d\tRIGHT\t2\tCLICK:120,90\tESC", "d\nRIGHT\n2\nCLICK:120,90\nESC\n",
                             "\r\nd\r\nRIGHT \t 2\n\nCLICK:120,90\t\nESC"}) {
    SCOPED_TRACE(tokens);
    std::vector<InputEvent> events;
    std::string bad;
    ASSERT_TRUE(ParseKeyTokens(tokens, events, bad)) << bad;
    // Asserted, not just expected, because the loop indexes both vectors by the same i.
    ASSERT_EQ(events.size(), blanks.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].kind, blanks[i].kind);
      EXPECT_EQ(events[i].key, blanks[i].key);
      EXPECT_EQ(events[i].x, blanks[i].x);
      EXPECT_EQ(events[i].y, blanks[i].y);
    }
  }
}

TEST_F(Replay, ScreenshotIsAnIndexedPngOfTheLastScreen) {
  WriteSlot(1, Record(10, 10, 0, 1, 2) + Record(20, 30, 2, 0, 0));
  const std::string keys = "RIGHT DOWN d UP";
  // The command goes through a shell, so the quotes keep the tokens together as one argument.
  const std::string command = std::string(TALMERK_REPLAY) + " --dir " + dir + " --keys '" + keys +
                              "' --screenshot " + Path("shot.png");
  ASSERT_EQ(std::system(command.c_str()), 0);
  // Read before Run below writes the report again. The second value of a record is printed first:
  // Record(20, 30, 2, 0, 0) gives " 30 20  2".
  const std::string report = ReadFile("TALMERK!.TXT");
  EXPECT_EQ(report,
            " 10 10  0 FOE(  2) ->   4 - live alien\r\n"
            " 30 20  2 MAN(  0) ->   2 - live soldier\r\n");
  // This leaves the expected picture in this process, where FinalScreenCopy and Text can reach it.
  Run(keys);  // the same keys in this process

  const std::string file = ReadFile("shot.png");
  const std::optional<IndexedPicture> shot = ReadIndexedPng(std::vector<std::uint8_t>(file.begin(), file.end()));
  ASSERT_TRUE(shot.has_value()) << "no PNG picture";
  EXPECT_EQ(shot->width, kScreenWidth);
  EXPECT_EQ(shot->height, kScreenHeight);
  EXPECT_EQ(shot->palette, ProgramPalette());
  EXPECT_TRUE(shot->pixels == FinalScreenCopy()) << "not the last screen";
  EXPECT_EQ(Text(14, 60, 2), "48");  // the Up arrow: shown before the final ESC
}

}  // namespace
