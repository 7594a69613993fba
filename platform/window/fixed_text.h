#pragma once
// Texts put together in room of a fixed size, for the code of the small
// Windows program, which has no strings of the C++ library: what does not fit
// is left out (and cut says so), and a NUL always ends what is there.
#include <cstddef>
#include <string_view>

template <typename Char, std::size_t N>
struct FixedText {
  Char text[N] = {};
  std::size_t length = 0;
  bool cut = false;

  FixedText& operator<<(std::basic_string_view<Char> piece) {
    for (const Char c : piece) *this << c;
    return *this;
  }
  FixedText& operator<<(const Char* piece) { return *this << std::basic_string_view<Char>(piece); }
  FixedText& operator<<(Char c) {
    if (length + 1 < N)
      text[length++] = c;
    else
      cut = true;
    text[length] = Char('\0');
    return *this;
  }
  // value in decimal, with leading zeros up to digits digits.
  FixedText& Number(unsigned long value, int digits = 1) {
    Char reversed[20];
    int count = 0;
    do {
      reversed[count++] = static_cast<Char>('0' + value % 10);
      value /= 10;
    } while ((value > 0 || count < digits) && count < 20);
    while (count > 0) *this << reversed[--count];
    return *this;
  }
  // The first count characters only.
  void KeepFirst(std::size_t count) {
    if (count < length) length = count;
    cut = false;
    text[length] = Char('\0');
  }
  void Clear() { KeepFirst(0); }
  std::basic_string_view<Char> View() const { return {text, length}; }
};
