#pragma once
// The browser page's files built into the program (cmake/page_files.cmake).
#include <span>
#include <string_view>

struct PageFile {
  std::span<const unsigned char> bytes;
};

// The file of that name ("index.html", "talmerk.wasm"); false when the
// program was built without it.
bool FindPageFile(std::string_view name, PageFile& file);
