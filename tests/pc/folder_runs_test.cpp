// Large folders read in sorted runs, and the tables drive C: builds from them: the same names and
// aliases whatever order the host gives the names in and however they fall into runs.
#include "pc/folder_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dos_drive_test_support.h"

namespace pc {
namespace {

// A root folder of many files that are never stored: its listing and stats are made up from a
// list of names, given in the order of the list.
class GeneratedFolder : public MemoryHostFolder {
 public:
  explicit GeneratedFolder(std::vector<std::string> names)
      : names_(std::move(names)), set_(names_.begin(), names_.end()) {}
  int VisitDirectory(const std::string& dir, const EntryVisitor& visit) override {
    if (!dir.empty()) return ENOENT;
    for (const std::string& name : names_) visit(name, HostEntryType::Regular);
    return 0;
  }
  int Stat(const std::string& path, HostStat& stat) override {
    if (!path.empty() && set_.count(path) == 0) return ENOENT;
    stat = {};
    stat.type = path.empty() ? HostEntryType::Directory : HostEntryType::Regular;
    stat.ownerWritable = true;
    return 0;
  }

 private:
  std::vector<std::string> names_;
  std::set<std::string> set_;
};

// 140,000 names in a scrambled order, so they fill more than one run; two that clash after
// upper-casing lie far apart.
std::vector<std::string> ManyNames() {
  std::vector<std::string> names = {"FONT.KDF"};
  char name[40];
  for (int i = 0; i < 140000; ++i) {
    const int n = (i * 7919) % 140000;
    std::snprintf(name, sizeof name, n % 2 ? "f%06d.kdf" : "long font name %06d.kdf", n);
    names.push_back(name);
  }
  names.push_back("font.kdf");
  return names;
}

TEST(FolderRunsTest, EveryNameLandsInOneSortedRun) {
  GeneratedFolder folder(ManyNames());
  std::vector<FolderRun> runs;
  ASSERT_EQ(ReadFolderRuns(folder, "", runs), 0);
  EXPECT_GE(runs.size(), 2u);
  std::vector<std::string> all;
  for (const FolderRun& run : runs) {
    FrontCodedNames::Reader reader(&run.names);
    ASSERT_EQ(run.types.size(), run.names.Size());
    for (std::size_t i = 0; i < run.names.Size(); ++i) {
      all.emplace_back(reader.Name(i));
      if (i > 0) {
        EXPECT_LE(std::string(reader.Name(i - 1)), all.back());
      }
    }
  }
  std::vector<std::string> expected = ManyNames();
  std::sort(all.begin(), all.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(all, expected);
}

// A few listings of the folder: the clash, some names from the start, the middle and the end.
std::vector<std::string> ListThrough(std::vector<std::string> names) {
  HostDosDrive drive(std::make_unique<GeneratedFolder>(std::move(names)));
  std::vector<std::string> listed;
  for (const char* pattern :
       {"FONT*.*", "F00000?.KDF", "F07000?.KDF", "LONGF~1?.KDF", "LO~7000?.KDF"}) {
    for (const std::string& name : NamesOf(ListAll(drive, pattern).first)) listed.push_back(name);
  }
  return listed;
}

TEST(FolderRunsTest, ALargeFolderListsTheSameWhateverOrderItIsReadIn) {
  std::vector<std::string> names = ManyNames();
  const std::vector<std::string> listed = ListThrough(names);
  std::reverse(names.begin(), names.end());
  EXPECT_EQ(ListThrough(names), listed);
  // The lower host name of the clash keeps the name, across runs; the long names take their
  // numbers in host-name order.
  const std::vector<std::string> expected = {
      "FONT.KDF",     "FONT~1.KDF",   "F000001.KDF",  "F000003.KDF",  "F000005.KDF",
      "F000007.KDF",  "F000009.KDF",  "F070001.KDF",  "F070003.KDF",  "F070005.KDF",
      "F070007.KDF",  "F070009.KDF",  "LONGF~10.KDF", "LONGF~11.KDF", "LONGF~12.KDF",
      "LONGF~13.KDF", "LONGF~14.KDF", "LONGF~15.KDF", "LONGF~16.KDF", "LONGF~17.KDF",
      "LONGF~18.KDF", "LONGF~19.KDF", "LO~70000.KDF"};
  EXPECT_EQ(listed, expected);
}

}  // namespace
}  // namespace pc
