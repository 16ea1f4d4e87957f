// Helpers on host files that the real folder's parts share: what a file is, and the hidden names
// a save gives its files for a moment, with the mark that tells a save's own file.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

#include "pc/host_folder.h"

namespace pc {

HostEntryType TypeOf(mode_t mode);

inline bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// One of the fixed hidden names, by its number (0 to PosixHostFolder::kHiddenNames - 1).
std::string HiddenName(int slot);
// A hidden name nobody can guess, from the kernel's random source; a save tries a few.
std::string RandomHiddenName();
constexpr int kRandomTries = 8;
bool IsRandomHiddenName(const char* name);
// A hidden name a save gives a file for a moment: one of the fixed few, or a random one.
bool IsTemporaryName(const char* name);

// A file this program's save made carries kMadeHere, whose value is the file's own inode number:
// another file, a copy of it included, does not. What a mark cannot tell (the old file a save
// swaps out to a hidden name, a name nobody can guess) a record in the user's folder of records
// tells.
constexpr const char* kMadeHere = "user.fenro.temporary";
bool MadeHere(int fd, const struct stat& st);

}  // namespace pc
