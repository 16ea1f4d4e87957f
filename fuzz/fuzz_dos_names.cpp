// DOS names and patterns fed arbitrary host names. The input is split at line feeds: the first
// line is a find pattern, every other line a host file name (names starting with "d:" are
// folders). What must hold:
// - the aliases of a folder are valid 8.3 names, unique, and the same whatever order the host
//   lists the folder in;
// - find first/next with "*.*" lists every visible entry once under its alias, and each file
//   opens under its alias and reads back as that host file;
// - a find with the arbitrary pattern never crashes and returns only names it matches;
// - the pure functions agree: NormalizeDosName gives valid names, ToFcbName / FromFcbName round
//   trip.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "pc/dos_drive.h"
#include "pc/dos_names.h"
#include "pc/host_dos_drive.h"
#include "support/memory_host_folder.h"

namespace {

using pc::DiskTransferArea;
using pc::HostDosDrive;
using pc::MemoryHostFolder;

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    lines.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

bool UsableHostName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.size() <= 255 &&
         name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

struct Listing {
  std::map<std::string, bool> byAlias;  // DOS name -> is a folder
};

Listing ListAll(HostDosDrive& drive) {
  Listing listing;
  DiskTransferArea dta;
  int result = drive.FindFirst("*.*", 0x13, dta);
  int guard = 0;
  while (result == pc::kDosOk) {
    const std::string name = dta.Name();
    FUZZ_CHECK(pc::IsValidDosName(name), "an alias that is not a valid 8.3 name");
    FUZZ_CHECK(listing.byAlias.count(name) == 0, "two entries of a folder share an alias");
    listing.byAlias[name] = (dta.Attribute() & pc::kAttrDirectory) != 0;
    FUZZ_CHECK(++guard < 100000, "find next never ends");
    result = drive.FindNext(dta);
  }
  FUZZ_CHECK(result == pc::kDosNoMoreFiles, "a listing ended with an error");
  return listing;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines =
      SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string& pattern = lines[0];

  std::map<std::string, bool> hostNames;  // name -> is a folder
  for (std::size_t i = 1; i < lines.size() && hostNames.size() < 64; ++i) {
    std::string name = lines[i];
    bool folder = false;
    if (name.starts_with("d:")) {
      folder = true;
      name.erase(0, 2);
    }
    if (UsableHostName(name)) hostNames.emplace(name, folder);
  }

  // The pure functions.
  std::string normalized;
  if (pc::NormalizeDosName(pattern, normalized)) {
    FUZZ_CHECK(pc::IsValidDosName(normalized), "NormalizeDosName gave an invalid name");
    FUZZ_CHECK(pc::FromFcbName(pc::ToFcbName(normalized)) == normalized,
               "the FCB form does not give the name back");
  }
  pc::FcbName fcbPattern;
  pc::ToFcbPattern(pattern, fcbPattern);
  // The drive reads only the last component as a pattern; what comes before names folders.
  std::string_view last = pattern;
  if (last.size() >= 2 && last[1] == ':') last.remove_prefix(2);
  if (const std::size_t slash = last.find_last_of("\\/"); slash != std::string_view::npos) {
    last.remove_prefix(slash + 1);
  }
  const bool patternValid = pc::ToFcbPattern(last, fcbPattern);

  std::vector<std::string> sorted;
  for (const auto& [name, folder] : hostNames) sorted.push_back(name);
  const std::vector<std::string> aliases = pc::AssignAliases(sorted);
  FUZZ_CHECK(aliases.size() == sorted.size(), "not one alias per name");
  FUZZ_CHECK(pc::AssignAliases(sorted) == aliases, "aliases differ between two calls");

  // The same folder listed in both orders gives the same aliases.
  Listing listings[2];
  for (int reverse = 0; reverse < 2; ++reverse) {
    auto owned = std::make_unique<MemoryHostFolder>();
    MemoryHostFolder& folder = *owned;
    for (const auto& [name, isFolder] : hostNames) {
      if (isFolder) {
        folder.AddDirectory(name);
      } else {
        folder.AddFile(name, "<" + name + ">");
      }
    }
    folder.ReverseListing(reverse != 0);
    HostDosDrive drive(std::move(owned));
    listings[reverse] = ListAll(drive);

    std::size_t visible = 0;
    for (const auto& [name, isFolder] : hostNames) visible += name[0] == '.' ? 0 : 1;
    FUZZ_CHECK(listings[reverse].byAlias.size() == visible, "not every entry is listed once");

    // Every file opens under its alias and is the host file of that alias.
    std::set<std::string> seen;
    for (const auto& [alias, isFolder] : listings[reverse].byAlias) {
      if (isFolder) continue;
      int handle = -1;
      FUZZ_CHECK(drive.OpenRead(alias, handle) == pc::kDosOk, "a listed file does not open");
      uint8_t buffer[300];
      std::size_t got = 0;
      FUZZ_CHECK(drive.Read(handle, buffer, sizeof buffer, got) == pc::kDosOk, "a read failed");
      drive.Close(handle);
      const std::string bytes(reinterpret_cast<const char*>(buffer), got);
      FUZZ_CHECK(bytes.size() >= 2 && bytes.front() == '<' && bytes.back() == '>',
                 "a listed file reads as something else");
      const std::string host = bytes.substr(1, bytes.size() - 2);
      FUZZ_CHECK(hostNames.count(host) == 1 && !hostNames.at(host), "an alias opens no file");
      FUZZ_CHECK(seen.insert(host).second, "two aliases open the same file");
    }

    // The arbitrary pattern: only matching names, and no crash on any form of it.
    DiskTransferArea dta;
    int result = drive.FindFirst(pattern, 0x13, dta);
    int guard = 0;
    while (result == pc::kDosOk) {
      FUZZ_CHECK(patternValid, "a malformed pattern found something");
      const std::string name = dta.Name();
      if (pattern.find_first_of("\\/:") == std::string::npos) {
        FUZZ_CHECK(listings[reverse].byAlias.count(name) == 1, "a find gave an unlisted name");
        FUZZ_CHECK(pc::MatchesFcbPattern(fcbPattern, pc::ToFcbName(name)),
                   "a find gave a name its pattern does not match");
      }
      FUZZ_CHECK(++guard < 100000, "find next never ends");
      result = drive.FindNext(dta);
    }
    int handle = -1;
    if (drive.OpenRead(pattern, handle) == pc::kDosOk) drive.Close(handle);
    drive.ChangeDirectory(pattern);
    FUZZ_CHECK(folder.OpenDescriptors() == 0, "a file stayed open");
  }
  FUZZ_CHECK(listings[0].byAlias == listings[1].byAlias,
             "the aliases depend on the order the host lists the folder in");
  return 0;
}
