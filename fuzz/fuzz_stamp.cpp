// libFuzzer target: a file's time stamp, from its 64-bit time, with the
// Linux local-time rule in zones of every kind. The stamp is always a real
// date in the FAT range (1980 to 2107) with even seconds, within a day of
// the instant, or at the end of the range the instant lies beyond; in UTC it
// is the instant's own date and time.
//
// Input: a byte choosing the zone, then the time: 8 bytes, seconds after
// 1970-01-01 00:00:00 UTC, signed little-endian.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>

#include "platform/backend.h"

namespace {

// Written out as rules, so that no zone file is read: UTC, Central Europe,
// half an hour off with daylight saving (Newfoundland) and half an hour of
// it (Lord Howe), three quarters (Nepal), the two ends of the world's
// offsets, two hours of daylight saving (Troll), and the southern summer.
constexpr const char* kZones[] = {
    "UTC0",
    "CET-1CEST,M3.5.0,M10.5.0/3",
    "NST3:30NDT,M3.2.0,M11.1.0",
    "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
    "<+0545>-5:45",
    "<+14>-14",
    "<-12>12",
    "<+00>0<+02>-2,M3.5.0/1,M10.5.0/3",
    "AEST-10AEDT,M10.1.0,M4.1.0/3",
};

constexpr std::int64_t kDay = 86400;
// Local years beyond what a 32-bit year holds: about two billion years away.
constexpr std::int64_t kBeyondAnyYear = 67'000'000'000'000'000;

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz_stamp: %s\n", what);
  std::abort();
}

bool Leap(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(std::int64_t year, int month) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && Leap(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// The UTC date and time of an instant inside the FAT range, as a stamp.
StampRecord UtcStamp(std::int64_t seconds) {
  const std::int64_t days = seconds / kDay, time = seconds % kDay;
  const std::int64_t shifted = days + 719468;
  const std::int64_t era = shifted / 146097;
  const std::int64_t dayOfEra = shifted - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  const auto day = static_cast<std::uint8_t>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  const auto month = static_cast<std::uint8_t>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2);
  return {static_cast<std::uint8_t>(year - 1900), month, day, static_cast<std::uint8_t>(time / 3600),
          static_cast<std::uint8_t>(time / 60 % 60), static_cast<std::uint8_t>(time % 60 / 2)};
}

bool Same(const StampRecord& a, const StampRecord& b) {
  return a.yearSince1900 == b.yearSince1900 && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.halfSeconds == b.halfSeconds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const char* zone = nullptr;
  const char* wanted = kZones[data[0] % std::size(kZones)];
  if (wanted != zone) {
    setenv("TZ", wanted, 1);
    tzset();
    zone = wanted;
  }
  std::uint64_t bits = 0;
  for (std::size_t i = 1; i < size && i <= 8; ++i) bits |= std::uint64_t{data[i]} << (8 * (i - 1));
  const auto seconds = static_cast<std::int64_t>(bits);

  StampRecord stamp{};
  if (!FileTimeStamp(seconds, stamp)) {
    Check(seconds > kBeyondAnyYear || seconds < -kBeyondAnyYear, "no stamp for a time with a year");
    return 0;
  }
  const std::int64_t year = stamp.yearSince1900 + 1900;
  Check(year >= 1980 && year <= 2107, "a year outside the FAT range");
  Check(stamp.month >= 1 && stamp.month <= 12, "no such month");
  Check(stamp.day >= 1 && stamp.day <= DaysInMonth(year, stamp.month), "no such day");
  Check(stamp.hour < 24 && stamp.minute < 60 && stamp.halfSeconds < 30, "no such time of day");

  constexpr StampRecord kFirst{80, 1, 1, 0, 0, 0}, kLast{207, 12, 31, 23, 59, 29};
  const std::int64_t shown = DaysFromCivil(year, stamp.month, stamp.day) * kDay + stamp.hour * 3600 +
                             stamp.minute * 60 + stamp.halfSeconds * 2;
  if (Same(stamp, kFirst))
    Check(seconds <= shown + kDay, "the first stamp for a time well inside the range");
  else if (Same(stamp, kLast))
    Check(seconds >= shown - kDay, "the last stamp for a time well inside the range");
  else
    Check(seconds <= shown + kDay + 1 && seconds >= shown - kDay, "a stamp more than a day from its time");

  if (zone == kZones[0]) {
    const std::int64_t first = DaysFromCivil(1980, 1, 1) * kDay, end = DaysFromCivil(2108, 1, 1) * kDay;
    const StampRecord utc = seconds < first ? kFirst : seconds >= end ? kLast : UtcStamp(seconds);
    Check(Same(stamp, utc), "in UTC a stamp other than the time's own");
  }
  return 0;
}
