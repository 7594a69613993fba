// File times in the browser: the page's, and the local time of an instant
// as the page's Date has it. The in-memory file system keeps only 32 bits of
// seconds in a file's status, so the page keeps the full time of every file
// it copies in.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cmath>

#include "platform/file_backend.h"
#include "platform/posix/file_time.h"

// The seconds of the copied file with that inode; NaN for any other.
EM_JS(double, CopiedFileSeconds, (double inode), { return Module.copiedFileSeconds(inode); });

EM_JS(void, DateFields, (double seconds, int* fields), {
  const date = new Date(seconds * 1000);
  HEAP32.set([date.getFullYear(), date.getMonth() + 1, date.getDate(), date.getHours(), date.getMinutes(),
              date.getSeconds()], fields >> 2);
});

std::int64_t ModifiedSeconds(const struct stat& status) {
  const double copied = CopiedFileSeconds(static_cast<double>(status.st_ino));
  // A file the program writes itself is dated now, which the status's 32
  // bits still hold.
  return std::isnan(copied) ? status.st_mtime : static_cast<std::int64_t>(copied);
}

bool LocalTimeOf(std::int64_t seconds, LocalTime& local) {
  int fields[6];
  DateFields(static_cast<double>(seconds), fields);
  local = {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
  return true;
}
