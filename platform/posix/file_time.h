#pragma once
// A file's time for the POSIX file services, from the file's own status.
#include <sys/stat.h>

#include <cstdint>

// Seconds after 1970-01-01 00:00:00 UTC at which the file of that status
// was last written.
std::int64_t ModifiedSeconds(const struct stat& status);
