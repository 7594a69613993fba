// For the Windows window test: writes a save as a game that holds the file
// shared with nobody while it writes. Usage: hold_file TARGET SOURCE MS
// writes the first half of SOURCE's bytes into TARGET (made anew), says
// "holding" on its output, holds the file MS milliseconds, writes the rest
// and lets it go.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  std::ifstream in(argv[2], std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  const HANDLE file = CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (!in || file == INVALID_HANDLE_VALUE) return 1;
  const DWORD half = static_cast<DWORD>(bytes.size() / 2);
  DWORD done = 0;
  if (!WriteFile(file, bytes.data(), half, &done, nullptr)) return 1;
  std::puts("holding");
  std::fflush(stdout);
  Sleep(static_cast<DWORD>(std::atoi(argv[3])));
  if (!WriteFile(file, bytes.data() + half, static_cast<DWORD>(bytes.size()) - half, &done, nullptr)) return 1;
  CloseHandle(file);
  return 0;
}
