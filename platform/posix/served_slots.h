#pragma once
// The slot files as the server hands them out, read in its own thread: a
// slot folder and its TALMERK.DAT found by the DOS names' rules (any letter
// case, the exact spelling first), in the current game folder. Symbolic
// links are followed as far as they stay inside the game folder, so a slot
// folder linked to another folder of the game folder is served as the
// window shows it; nothing outside it is ever opened. Only a regular file of
// at most kLargestServedSave bytes counts as a save.
#include <cstdint>
#include <vector>

inline constexpr std::int64_t kLargestServedSave = 64 << 20;

struct SavedSlot {
  std::int64_t size;
  std::int64_t seconds;  // modified, since 1970 UTC
};

// slot 1 to 10; false when it holds no save.
bool LookAtSavedSlot(unsigned slot, SavedSlot& save);
// The save's bytes, read whole; false when it holds none.
bool ReadSavedSlot(unsigned slot, std::vector<char>& bytes, SavedSlot& save);
