/*
 * Builds a screenshot's file name from local time in a fixed buffer, each field padded with zeros
 * to a fixed width.
 */
#include "platform/window/screenshot_name.h"

#include <cstring>

#include "platform/window/fixed_text.h"

void ScreenshotName(const std::tm& local, int copy, char (&name)[kScreenshotNameRoom]) {
  FixedText<char, kScreenshotNameRoom> text;
  (text << "talmerk-").Number(static_cast<unsigned long>(local.tm_year + 1900), 4);
  // tm_mon counts from 0, so January gives 01.
  text.Number(static_cast<unsigned long>(local.tm_mon + 1), 2).Number(static_cast<unsigned long>(local.tm_mday), 2);
  (text << '-').Number(static_cast<unsigned long>(local.tm_hour), 2);
  text.Number(static_cast<unsigned long>(local.tm_min), 2).Number(static_cast<unsigned long>(local.tm_sec), 2);
  if (copy > 1) (text << '-').Number(static_cast<unsigned long>(copy));
  text << ".png";
  // Both arrays have the same size, so the NUL comes along.
  std::memcpy(name, text.text, sizeof name);
}
