#pragma once
// DOS names on the host's file system: ".\GAME_1\TALMERK.DAT" becomes a
// host path under the current directory, found one component at a time: an
// entry of exactly that name if there is one, else the entry that matches it
// ignoring ASCII case and sorts first by bytes.
#include <cstddef>
#include <span>

#include "platform/backend.h"  // ScanDirectory

inline constexpr std::size_t kHostPathSize = 256;
// DOS uses at most this much of a name.
inline constexpr std::size_t kDosNameLimit = 64;

// ---- The rules (dos_name_rules.cpp) ----

// The exact host spelling of a DOS name: separators become '/', leading ones
// and "." components are dropped. False when it does not fit.
bool ExactHostPath(std::span<const char> name, char (&path)[kHostPathSize]);

// Equal names but for the case of ASCII letters, as DOS compares them.
bool SameIgnoringCase(const char* a, const char* b);
// Whether candidate, an entry's name, is a better spelling of wanted than
// best (none yet unless haveBest): the exact one, else the first by bytes.
bool BetterSpelling(const char* candidate, const char* wanted, const char* best, bool haveBest);

// ---- Looking them up on the host (dos_names.cpp) ----

// Resolves the exact host path component by component, ignoring case where
// the exact spelling is missing. With keepMissingLast a missing last
// component keeps its spelling (a file about to be created).
bool FindHostPath(const char (&exact)[kHostPathSize], char (&found)[kHostPathSize], bool keepMissingLast);
