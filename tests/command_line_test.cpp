// What the programs' messages make of the texts they quote: every control
// character becomes escapes of its bytes, on every build; other characters
// stay as they are.
#include "app/command_line.h"
#include "app/escaped_text.h"
#include "tests/session.h"

namespace {

// A control character of two UTF-8 bytes has both escaped: C2 9B becomes \xC2\x9B, while C5 9B is
// a letter and stays. Where bytes form no valid sequence, each is judged alone: of E2 82 1B, E2
// stays and the other two are escaped.
TEST(Escaped, EveryControlCharacterAndOnlyThose) {
  struct Case {
    const char* what;
    // The C0 case gives its length, 12, because its text holds a zero byte, at which a string made
    // from the bare literal would end. Some literals are split in two since a hex escape takes in
    // every hex digit after it: \x7F followed by b would be read as one number.
    std::string text, escaped;
  } cases[] = {
      {"plain", "GAME_1/TALMERK.DAT", "GAME_1/TALMERK.DAT"},
      {"C0 controls", std::string("a\0b\x1B[31m\a\r\n\x1F", 12), "a\\x00b\\x1B[31m\\x07\\x0D\\x0A\\x1F"},
      {"delete", "a\x7F" "b", "a\\x7Fb"},
      {"C1 controls in UTF-8", "a\xC2\x80\xC2\x9B" "31m\xC2\x9F", "a\\xC2\\x80\\xC2\\x9B31m\\xC2\\x9F"},
      {"C1 controls as bytes of their own", "a\x80\x9B" "31m\x9F", "a\\x80\\x9B31m\\x9F"},
      {"characters whose bytes reach 80h to 9Fh", "\xC2\xA0\xC5\x9B\xD1\x80\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC2\xA0\xC5\x9B\xD1\x80\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"a Latin-1 name", "caf\xE9", "caf\xE9"},
      {"a sequence cut short: its bytes on their own", "\xC2\x9B\xE2\x82\x1B", "\\xC2\\x9B\xE2\\x82\\x1B"},
      {"an overlong form of ESC", "\xC0\x9B", "\xC0\\x9B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Escaped(c.text), c.escaped);
  }
}

#ifndef _WIN32
// --serve with its options in any order, and what does not fit it.
TEST(CommandLine, ServeAndItsOptions) {
  // A refused line comes back with serve and lan false and the default port, even where --serve
  // was read before the fault. Its argument is the option at fault, not the bad value: 65536, one
  // above the highest port, yields --port. A second folder is named itself, as b is. Port 0 is
  // accepted, and --lan or --port without --serve is refused.
  struct Case {
    std::vector<const char*> arguments;
    CommandLine::Kind kind;
    std::string argument;
    bool serve, lan;
    unsigned port;
  } cases[] = {
      {{"--serve"}, CommandLine::kRunHere, "", true, false, kDefaultServePort},
      {{"--serve", "games"}, CommandLine::kRunIn, "games", true, false, kDefaultServePort},
      {{"--lan", "games", "--port", "9000", "--serve"}, CommandLine::kRunIn, "games", true, true, 9000},
      {{"--serve", "--port", "0"}, CommandLine::kRunHere, "", true, false, 0},
      {{"--serve", "--port", "65536"}, CommandLine::kUnexpected, "--port", false, false, kDefaultServePort},
      {{"--serve", "--port", "80x"}, CommandLine::kUnexpected, "--port", false, false, kDefaultServePort},
      {{"--serve", "--port"}, CommandLine::kUnexpected, "--port", false, false, kDefaultServePort},
      {{"--serve", "a", "b"}, CommandLine::kUnexpected, "b", false, false, kDefaultServePort},
      {{"--serve", "--help"}, CommandLine::kUnexpected, "--help", false, false, kDefaultServePort},
      {{"--lan"}, CommandLine::kUnexpected, "--lan", false, false, kDefaultServePort},
      {{"games", "--port", "9000"}, CommandLine::kUnexpected, "--port", false, false, kDefaultServePort},
  };
  for (const Case& c : cases) {
    // Many rows begin with --serve, so the second argument, where there is one, tells more about
    // which row failed.
    SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments[1] : c.arguments[0]);
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.kind, c.kind);
    EXPECT_EQ(std::string(line.argument), c.argument);
    EXPECT_EQ(line.serve, c.serve);
    EXPECT_EQ(line.lan, c.lan);
    EXPECT_EQ(line.port, c.port);
  }
}
#endif

}  // namespace
