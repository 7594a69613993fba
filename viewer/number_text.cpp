// Numbers in decimal, as the slot list and the inspector show them.
#include "platform/screen.h"
#include "viewer_parts.h"

void AppendNumber(std::span<char> text, std::uint32_t value) {
  char number[kTextCapacity];
  NumToText(value, 10, number);
  AppendText(text, number);
}

void WriteNumber(std::uint16_t row, std::uint16_t column, std::uint32_t value) {
  char text[kTextCapacity] = "";
  AppendNumber(text, value);
  GotoCell(row, column);
  WriteText(text);
}
