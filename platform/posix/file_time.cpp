// File times on Linux: the seconds of the file's own status, and the local
// time of an instant as the C library has it for TZ.
#include "platform/posix/file_time.h"

#include <time.h>

#include <limits>

#include "platform/backend.h"

// Files dated past 2038 are common enough: a 32-bit count would wrap.
static_assert(sizeof(time_t) >= 8);

std::int64_t ModifiedSeconds(const struct stat& status) { return status.st_mtim.tv_sec; }

bool LocalTimeOf(std::int64_t seconds, LocalTime& local) {
  const time_t when = seconds;
  struct tm broken;
  if (!localtime_r(&when, &broken)) return false;
  // Billions of years ahead the year counted from 0 no longer fits an int;
  // any year past the FAT range stands for it.
  const int year = broken.tm_year > std::numeric_limits<int>::max() - 1900 ? std::numeric_limits<int>::max()
                                                                           : broken.tm_year + 1900;
  local = {year, broken.tm_mon + 1, broken.tm_mday, broken.tm_hour, broken.tm_min, broken.tm_sec};
  return true;
}
