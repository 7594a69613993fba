// Building texts in fixed-capacity arrays.
#include <algorithm>

#include "platform/files.h"

// Writes into fixed spans and cuts what does not fit, leaving out the NUL when the text fills the
// span. NumToText collects digits lowest first, then reverses them: 1234 in base 10 into three
// places gives 234 and false.
bool NumToText(std::uint32_t value, int base, std::span<char> text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  base = std::clamp(base, 2, 16);
  char reversed[32];
  std::size_t count = 0;
  do {
    reversed[count++] = kDigits[value % static_cast<std::uint32_t>(base)];
    value /= static_cast<std::uint32_t>(base);
  } while (value != 0);

  // Too many digits: keep the lowest-order ones.
  const std::size_t kept = std::min(count, text.size());
  for (std::size_t i = 0; i < kept; ++i) text[i] = reversed[kept - 1 - i];
  if (kept < text.size()) text[kept] = '\0';
  return count <= text.size();
}

// A destination without a NUL counts as full and stays unchanged.
void AppendText(std::span<char> destination, std::span<const char> source) {
  const auto end = std::find(destination.begin(), destination.end(), '\0');
  if (end == destination.end()) return;
  std::size_t at = static_cast<std::size_t>(end - destination.begin());
  for (const char c : source) {
    if (c == '\0' || at == destination.size()) break;
    destination[at++] = c;
  }
  if (at < destination.size()) destination[at] = '\0';
}
