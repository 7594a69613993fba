// A file's time as the slot list shows it, the same on every system: the
// local time of that instant in the fields of a FAT stamp.
#include <algorithm>

#include "platform/backend.h"

bool FileTimeStamp(std::int64_t seconds, StampRecord& stamp) {
  LocalTime local;
  if (!LocalTimeOf(seconds, local)) return false;
  // FAT holds the years 1980 to 2107 and even seconds; a leap second
  // counts as 59.
  if (local.year < 1980) {
    stamp = {80, 1, 1, 0, 0, 0};
  } else if (local.year > 2107) {
    stamp = {207, 12, 31, 23, 59, 29};
  } else {
    stamp = {static_cast<std::uint8_t>(local.year - 1900), static_cast<std::uint8_t>(local.month),
             static_cast<std::uint8_t>(local.day),         static_cast<std::uint8_t>(local.hour),
             static_cast<std::uint8_t>(local.minute),      static_cast<std::uint8_t>(std::min(local.second, 59) / 2)};
  }
  return true;
}
