#pragma once
// Files kept in memory, for the fuzzer: the file services of files.h, the
// same shared code as on every system, over folders and files that each
// input makes afresh, so that no input waits for a disk. Names resolve as
// on Linux: the exact spelling, else the entry that matches ignoring ASCII
// case and sorts first by bytes. There are no links, FIFOs or devices.
#include <cstddef>
#include <cstdint>
#include <span>

// No entries, and a disk with room for anything. Files created from now on
// are dated createdAt (seconds after 1970-01-01 00:00:00 UTC).
void ClearMemoryFiles(std::int64_t createdAt);
// A folder, under a host path ("GAME_1", "GAME_1/TALMERK.DAT") whose folders
// are there; false when they are not, the name is taken, or the table of
// entries is full.
bool AddMemoryFolder(const char* path);
// A file of these bytes, with a hole of holeLength zero bytes that are not
// stored after the first holeAt of them. The bytes are copied.
bool AddMemoryFile(const char* path, std::span<const std::uint8_t> bytes, std::int64_t modified,
                   std::size_t holeAt = 0, std::int64_t holeLength = 0);
// The disk takes only this many bytes more; writes past them fail.
void LimitMemoryDisk(std::size_t room);

// What the file of a name (as the services take it) holds; empty for none.
std::span<const std::uint8_t> MemoryFileBytes(const char* name);
// Files open through the services now, for reading or for writing.
unsigned MemoryFilesOpen(bool forWriting);
