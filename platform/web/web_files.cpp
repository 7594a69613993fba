// The files of the DOS-style file services in the browser: what the page
// holds of the chosen game folder (its slot files, read in when it was
// chosen or checked) and the files the program writes, handed to the page
// when they are closed. Names are looked up as the page keys them: DOS names
// in upper case with backslashes and no ".\"; the page gives each slot file
// under that key whatever its case on disk.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cmath>

#include "platform/backend.h"
#include "platform/web/web_backend.h"

PageKey PageKeyOf(std::span<const char> name) {
  PageKey key{};
  std::size_t i = 0;
  const std::size_t limit = name.size() < kPageKeyLimit ? name.size() : kPageKeyLimit;
  while (i < limit && name[i] != '\0') {
    std::size_t end = i;
    while (end < limit && name[end] != '\0' && name[end] != '\\' && name[end] != '/') ++end;
    const bool dot = end - i == 1 && name[i] == '.';
    if (end > i && !dot) {
      if (key.length > 0) key.text[key.length++] = '\\';
      for (; i < end; ++i) key.text[key.length++] = name[i] >= 'a' && name[i] <= 'z' ? name[i] - 'a' + 'A' : name[i];
    }
    i = end < limit && name[end] != '\0' ? end + 1 : end;
  }
  return key;
}

// The page's names are ASCII, one character per byte.
EM_JS(int, PageOpenRead, (unsigned slot, const char* name, int length, double* seconds), {
  const file = Module.files.get(String.fromCharCode(...HEAPU8.subarray(name, name + length)));
  if (!file) return 0;
  Module.open[slot] = file;
  HEAPF64[seconds >> 3] = file.seconds;
  return 1;
});

EM_JS(void, PageCreate, (unsigned slot, const char* name, int length, double* seconds), {
  const key = String.fromCharCode(...HEAPU8.subarray(name, name + length));
  const now = Math.floor(Date.now() / 1000);
  Module.open[slot] = { key, seconds: now, parts: [] };
  HEAPF64[seconds >> 3] = now;
});

// A file the page could not read has no bytes: every read of it fails.
EM_JS(double, PageRead, (unsigned slot, double offset, std::uint8_t* bytes, std::size_t count), {
  const file = Module.open[slot];
  if (!file.bytes) return -1;
  const part = file.bytes.subarray(offset, offset + count);
  HEAPU8.set(part, bytes);
  return part.length;
});

EM_JS(void, PageWrite, (unsigned slot, const std::uint8_t* bytes, std::size_t count), {
  Module.open[slot].parts.push(HEAPU8.slice(bytes, bytes + count));
});

// A file written is the folder's from then on, and the page is told.
EM_JS(void, PageClose, (unsigned slot), {
  const file = Module.open[slot];
  Module.open[slot] = null;
  if (!file.parts) return;
  file.bytes = new Uint8Array(file.parts.reduce((length, part) => length + part.length, 0));
  file.parts.reduce((at, part) => (file.bytes.set(part, at), at + part.length), 0);
  file.parts = null;
  Module.files.set(file.key, file);
  Module.written(file.key, file.bytes);
});

// A folder exists where a file lies in it; the folder itself is "". (92 is
// the backslash, which a string here cannot hold.)
EM_JS(int, PageExists, (const char* name, int length), {
  const key = String.fromCharCode(...HEAPU8.subarray(name, name + length));
  if (!key || Module.files.has(key)) return 1;
  for (const other of Module.files.keys())
    if (other.startsWith(key + String.fromCharCode(92))) return 1;
  return 0;
});

EM_JS(void, DateFields, (double seconds, int* fields), {
  const date = new Date(seconds * 1000);
  HEAP32.set([date.getFullYear(), date.getMonth() + 1, date.getDate(), date.getHours(), date.getMinutes(),
              date.getSeconds()], fields >> 2);
});

bool HostOpenRead(unsigned slot, std::span<const char> name, HostFileInfo& info) {
  const PageKey key = PageKeyOf(name);
  double seconds;
  if (!PageOpenRead(slot, key.text, key.length, &seconds)) return false;
  // A file the browser would not even describe has no time.
  if (!std::isnan(seconds)) info = {true, static_cast<std::int64_t>(seconds)};
  return true;
}

bool HostCreate(unsigned slot, std::span<const char> name, HostFileInfo& info) {
  const PageKey key = PageKeyOf(name);
  double seconds;
  PageCreate(slot, key.text, key.length, &seconds);
  info = {true, static_cast<std::int64_t>(seconds)};
  return true;
}

std::int64_t HostRead(unsigned slot, std::int64_t offset, std::uint8_t* bytes, std::size_t count) {
  return static_cast<std::int64_t>(PageRead(slot, static_cast<double>(offset), bytes, count));
}

std::int64_t HostWrite(unsigned slot, const std::uint8_t* bytes, std::size_t count) {
  PageWrite(slot, bytes, count);
  return static_cast<std::int64_t>(count);
}

void HostClose(unsigned slot) { PageClose(slot); }

// The page's files keep no holes.
bool HostFindData(unsigned, std::int64_t, std::int64_t&, std::int64_t&) { return false; }

bool FileExists(std::span<const char> name) {
  const PageKey key = PageKeyOf(name);
  return PageExists(key.text, key.length);
}

bool LocalTimeOf(std::int64_t seconds, LocalTime& local) {
  int fields[6];
  DateFields(static_cast<double>(seconds), fields);
  local = {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
  return true;
}
