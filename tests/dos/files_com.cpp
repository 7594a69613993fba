// FILES.COM: the file and text services on DOS, on the files the test put
// in the current directory. Each case writes one line of what it saw to
// FILES.TXT, through the services themselves; the test compares them with
// what the services must give.
#include <cstring>

#include "platform/backend.h"
#include "platform/files.h"

namespace {

FileHandle out;

void Put(const char* text) { WrText(out, std::span(text, std::strlen(text))); }

void Put(std::uint32_t value) {
  char digits[12] = {};
  NumToText(value, 10, std::span(digits, sizeof digits - 1));
  Put(" ");
  Put(digits);
}

template <typename... Values>
void Case(const char* name, Values... values) {
  Put(name);
  (Put(values), ...);
  WrLineEnd(out);
}

std::uint8_t buffer[3000];

void Reads() {
  FileHandle handle = OpenRead(".\\F28");
  const std::uint16_t first = RdBin(handle, buffer, 14);
  const std::uint8_t firstByte = buffer[0];
  const std::uint16_t second = RdBin(handle, buffer, 14);
  const std::uint8_t lastByte = buffer[13];
  std::memset(buffer, 0xAA, 14);
  Case("read28", first, firstByte, second, lastByte, RdBin(handle, buffer, 14), buffer[0]);
  Close(handle);

  handle = OpenRead("f20");
  const std::uint16_t whole = RdBin(handle, buffer, 14);
  std::memset(buffer, 0xAA, 14);
  Case("read20", whole, RdBin(handle, buffer, 14), buffer[0], buffer[5], buffer[6]);
  Close(handle);
  Case("no file", RdBin(kNoFile, buffer, 14), RdBin(handle, buffer, 14));

  // 14 bytes at a time across the buffer's refills, and past the 64 KB of
  // a segment in the file.
  handle = OpenRead("BIG");
  std::uint32_t total = 0;
  bool inOrder = true;
  for (std::uint16_t n; (n = RdBin(handle, buffer, 14)) > 0; total += n)
    inOrder = inOrder && buffer[0] == static_cast<std::uint8_t>(total);
  Close(handle);
  Case("big", total, inOrder);

  // Reads larger than the buffer; the last one comes short at the end.
  handle = OpenRead("BIG");
  const std::uint16_t head = RdBin(handle, buffer, 14);
  const std::uint16_t large = RdBin(handle, buffer, 3000);
  inOrder = true;
  for (int i = 0; i < 3000; ++i) inOrder = inOrder && buffer[i] == static_cast<std::uint8_t>(14 + i);
  const std::uint16_t after = RdBin(handle, buffer, 14);
  Case("past the buffer", head, large, inOrder, after, buffer[0]);
  Close(handle);
  handle = OpenRead("F1000");
  RdBin(handle, buffer, 100);
  Case("short at the end", RdBin(handle, buffer, 3000), buffer[899], RdBin(handle, buffer, 3000));
  Close(handle);
}

// The first byte of a file, or 0 when it cannot be opened.
std::uint8_t FirstByte(const char* name) {
  const FileHandle handle = OpenRead(std::span(name, std::strlen(name) + 1));
  if (handle == kNoFile) return 0;
  std::uint8_t byte = 0;
  RdBin(handle, std::span(&byte, 1), 1);
  Close(handle);
  return byte;
}

void Names() {
  Case("names", FirstByte(".\\GAME_1\\TALMERK.DAT"), FirstByte(".\\gAmE_2\\TalMerk.Dat"),
       FirstByte(".\\GAME_3\\TALMERK.DAT"), FirstByte(".\\GAME_2"), FirstByte("READONLY.DAT"));
  Case("exists", FileExists(".\\game_2"), FileExists(".\\GAME_1\\talMERK.dat"), FileExists(".\\GAME_1\\TALMERK.TXT"),
       FileExists(".\\GAME_9\\TALMERK.DAT"));
}

void Writes() {
  FileHandle handle = Create("TALMERK!.TXT");
  WrText(handle, "new");
  Close(handle);

  handle = Create("Report.Txt");
  WrNumber(handle, 7, 3);
  WrNumber(handle, 7, -3);
  WrNumber(handle, 255, 2);
  WrNumber(handle, 0, 0);
  WrNumber(handle, 65535, 6);
  WrLineEnd(handle);
  Close(handle);

  // Many times the buffer.
  handle = Create("LONG.TXT");
  for (std::uint16_t line = 0; line < 2000; ++line) {
    WrText(handle, "line");
    WrNumber(handle, line, 6);
    WrLineEnd(handle);
  }
  Close(handle);

  Case("taken", Create("TAKEN"));
  // A file opened for reading takes no writes; one opened for writing
  // gives no reads.
  handle = OpenRead("F20");
  WrText(handle, "never");
  Close(handle);
  handle = Create("WRITING.TXT");
  Case("wrong way", RdBin(handle, buffer, 14));
  Close(handle);
}

void Stamps() {
  for (const char* name : {"STAMP1", "STAMP2", "STAMP3", "STAMP4"}) {
    const FileHandle handle = OpenRead(std::span(name, std::strlen(name) + 1));
    StampRecord stamp{};
    const bool stamped = FileStamp(handle, stamp);
    Close(handle);
    Case(name, stamped, stamp.yearSince1900, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.halfSeconds);
  }
  StampRecord untouched{1, 2, 3, 4, 5, 6};
  const bool stamped = FileStamp(kNoFile, untouched);
  Case("no stamp", stamped, untouched.day);
}

void Handles() {
  FileHandle handles[kMaxFiles];
  unsigned opened = 0;
  for (FileHandle& handle : handles) opened += (handle = OpenRead("F28")) != kNoFile;
  const FileHandle oneMore = OpenRead("F28");
  for (const FileHandle handle : handles) Close(handle);
  // FILES.TXT holds one handle.
  Case("handles", opened + 1 == kMaxFiles, oneMore, OpenRead("F28") != kNoFile);
}

void Texts() {
  char text[12] = {};
  const bool ok = NumToText(4294967295u, 10, std::span(text, 10));
  Put("texts ");
  WrText(out, std::span(text, 10));
  Case("", ok);
  char small[3] = {'#', '#', '#'};
  Case("too long", NumToText(999, 10, std::span(small, 2)), small[0] == '9' && small[1] == '9' && small[2] == '#');
  char oneFree[4] = {'a', 'b', 'c', '\0'};
  AppendText(oneFree, "xyz");
  Put("append ");
  WrText(out, std::span(oneFree, 4));
  WrLineEnd(out);
}

}  // namespace

int main() {
  out = Create("FILES.TXT");
  Reads();
  Names();
  Writes();
  Stamps();
  Handles();
  Texts();
  Case("done");
  Close(out);
  return 0;
}
