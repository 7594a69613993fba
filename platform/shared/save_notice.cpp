/*
 * Builds the notice in a fixed buffer, leaving out the time when localtime fails, then copies it
 * to the caller.
 */
#include "platform/shared/save_notice.h"

#include <ctime>

#include "platform/window/fixed_text.h"

std::size_t SaveNotice(std::uint16_t slot, char (&notice)[kSaveNoticeRoom]) {
  FixedText<char, kSaveNoticeRoom> text;
  text << "slot ";
  text.Number(slot) << " saved";
  const std::time_t now = std::time(nullptr);
  if (const std::tm* local = std::localtime(&now)) {
    text << ' ';
    text.Number(static_cast<unsigned long>(local->tm_hour), 2) << ':';
    text.Number(static_cast<unsigned long>(local->tm_min), 2);
  }
  // Runs through text.length itself, so the NUL is copied too.
  for (std::size_t i = 0; i <= text.length; ++i) notice[i] = text.text[i];
  return text.length;
}
