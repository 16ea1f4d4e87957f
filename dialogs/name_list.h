// The directory listing: names of directory entries kept in NameList (settings/settings.h), always
// in ascending byte order, each placed by a binary search and inserted by moving the later entries
// up. Several scans may fill one list in turn.
#pragma once

#include <cstdint>
#include <string>

namespace fenro {

// The number of entries of NameList in use, 0..200. The caller of a listing sets it to 0.
extern int16_t NameCount;
// On: a scan takes only plain directories (attribute exactly 10h), each with "\" appended.
// Off: a scan takes every entry found, unchanged.
extern bool DirectoryMode;

// Adds the names of the entries matching pattern (a directory path and a wildcard name) to
// NameList, in order, until 200 are held. Clears IoFailed; reads DirectoryMode.
void ScanDirectory(const std::string& pattern, int16_t& count);

// Binary search in entries lo..hi: the number of an entry equal to name, else -p where p is the
// number at which name belongs.
int16_t FindName(const std::string& name, int16_t lo, int16_t hi);

// Moves entries position..count up one place and stores name (cut to 12 characters) as entry
// position; count grows by one.
void InsertName(const std::string& name, int16_t position, int16_t& count);

// Entry k (1-based) of NameList as a string.
std::string NameEntry(int16_t k);

}  // namespace fenro
