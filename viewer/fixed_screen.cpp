// The parts of the screen drawn once: title, separators, key help, legend,
// and the panels as they first stand.
#include <string_view>

#include "platform/screen.h"
#include "viewer_parts.h"

namespace {

#define TALMERK_TEXT(x) #x
#define TALMERK_NUMBER_TEXT(x) TALMERK_TEXT(x)
constexpr char kTitle[] =
    "TALMERK -  utility which searches for hidden aliens in XCOM-2 combat. v" TALMERK_NUMBER_TEXT(
        TALMERK_VERSION_MAJOR) "." TALMERK_NUMBER_TEXT(TALMERK_VERSION_MINOR);
static_assert(sizeof kTitle - 1 <= 79, "the title line holds at most 79 characters");

constexpr char kSeparator[] =
    "-------------------------------------------------------------------------------";
static_assert(sizeof kSeparator - 1 == 79);

// The key help; the arrows are the PC character set's glyphs 19h, 18h, 1Ah, 1Bh.
constexpr std::string_view kKeyHelp[] = {
    "Use ", "\x19", ",  ", "\x18", ",  ", "\x1A", ",  ", "\x1B", ", PgUp, PgDn, 0-9, D and ESC, now pressed ",
};

struct LegendItem {
  std::string_view glyph;
  std::uint8_t colour;
  std::string_view text;
};

constexpr LegendItem kLegend[] = {
    {"x", 4, " - alien; \r\n"},        {"x", 1, " - dead alien; \r\n"},
    {"+", 2, " - live human; \r\n"},   {"+", 14, " - dead human; \r\n"},
    {"+", 8, " - civilian; \r\n"},     {"x", 7, " - dead civilian; \r\n"},
    {"x", 15, " - unknown"},
};

void Write(std::string_view text) { WriteText(std::span(text.data(), text.size())); }

}  // namespace

void DrawFixedScreen() {
  GotoCell(1, 1);
  WriteText(kTitle);
  GotoCell(2, 1);
  WriteText(kSeparator);
  DrawPanels();
  GotoCell(13, 1);
  WriteText(kSeparator);
  GotoCell(14, 1);
  for (const std::string_view piece : kKeyHelp) Write(piece);
  GotoCell(16, 1);
  WriteText("Legend:\r\n");
  for (const LegendItem& item : kLegend) {
    SetTextColour(item.colour);
    Write(item.glyph);
    SetTextColour(kWhite);
    Write(item.text);
  }
}
