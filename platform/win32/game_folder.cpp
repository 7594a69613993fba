#include "platform/win32/game_folder.h"

#include <cwctype>

namespace {

bool SameIgnoringCase(const std::wstring& a, const wchar_t* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::towupper(a[i]) != std::towupper(b[i])) return false;
  return i == a.size() && !b[i];
}

bool IsSlotFolderName(const std::wstring& name) {
  static const wchar_t* const kSlotFolders[] = {L"GAME_1", L"GAME_2", L"GAME_3", L"GAME_4", L"GAME_5",
                                                L"GAME_6", L"GAME_7", L"GAME_8", L"GAME_9", L"GAME_10"};
  for (const wchar_t* slot : kSlotFolders)
    if (SameIgnoringCase(name, slot)) return true;
  return false;
}

// The folder above path and path's last name; the folder is empty when path
// has no separator.
void Split(const std::wstring& path, std::wstring& folder, std::wstring& name) {
  const std::size_t at = path.find_last_of(L"\\/");
  folder = at == std::wstring::npos ? std::wstring() : path.substr(0, at);
  // A drive's root keeps its separator: "C:" alone is another folder.
  if (folder.size() == 2 && folder[1] == L':') folder += L'\\';
  name = at == std::wstring::npos ? path : path.substr(at + 1);
}

}  // namespace

std::wstring GameFolderOfDropped(const std::wstring& path, bool isFolder) {
  std::wstring folder, name;
  Split(path, folder, name);
  if (isFolder) return IsSlotFolderName(name) && !folder.empty() ? folder : path;
  if (!SameIgnoringCase(name, L"TALMERK.DAT")) return {};
  std::wstring slotFolder = folder, gameFolder;
  Split(slotFolder, gameFolder, name);
  return IsSlotFolderName(name) && !gameFolder.empty() ? gameFolder : std::wstring();
}
