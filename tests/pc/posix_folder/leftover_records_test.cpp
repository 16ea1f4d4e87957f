// The records of what a killed save may leave: each kind comes back from its text whole, and a
// text cut short at any byte is no record; a sweep hands over only the records of its folder that
// no living process holds, removes those and the unreadable ones, and leaves the rest.
#include "pc/posix_folder/leftover_records.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pc {
namespace {

namespace fs = std::filesystem;

bool SameRecord(const LeftoverRecord& a, const LeftoverRecord& b) {
  if (a.links.size() != b.links.size()) return false;
  for (std::size_t i = 0; i < a.links.size(); ++i) {
    if (a.links[i].path != b.links[i].path || a.links[i].inode != b.links[i].inode) return false;
  }
  return a.folderDevice == b.folderDevice && a.folderInode == b.folderInode && a.name == b.name &&
         a.inodes == b.inodes;
}

TEST(LeftoverRecordTest, EachKindComesBackWholeAndACutTextIsNone) {
  const LeftoverRecord records[] = {
      {2049, 131, ".fenro-0123456789abcdef", {77, 78}, {}},
      {2049, 131, ".fenro-fedcba9876543210", {}, {}},
      {64769, 2, "", {90, 91}, {{"a.kdf", 5}, {"sub dir/b.kdf", 6}}},
  };
  for (const LeftoverRecord& record : records) {
    const std::string text = record.Format();
    SCOPED_TRACE(text);
    LeftoverRecord back;
    ASSERT_TRUE(LeftoverRecord::Parse(text, back));
    EXPECT_TRUE(SameRecord(back, record));
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
      EXPECT_FALSE(LeftoverRecord::Parse(text.substr(0, cut), back)) << "cut at " << cut;
    }
  }
}

TEST(LeftoverRecordsTest, ASweepTakesOnlyItsFoldersRecordsThatNobodyHolds) {
  char pattern[] = "/tmp/fenro-records-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path folder = fs::path(pattern) / "state" / "saves";
  {
    // A killed save's record: its process is gone.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      LeftoverRecords theirs(folder.string());
      theirs.Keep({1, 10, ".fenro-00000000000000aa", {5}, {}});
      theirs.Keep({1, 11, ".fenro-00000000000000bb", {6}, {}});  // another folder's
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
  }
  std::ofstream(folder / "0123456789abcdef") << "half a rec";  // cut short by a kill
  LeftoverRecords mine(folder.string());
  const int held = mine.Keep({1, 10, ".fenro-00000000000000cc", {7}, {}});  // a running save's
  ASSERT_GE(held, 0);
  LeftoverRecords sweeper(folder.string());
  std::vector<std::string> handed;
  sweeper.Sweep(1, 10, [&](const LeftoverRecord& record) { handed.push_back(record.name); });
  EXPECT_EQ(handed, std::vector<std::string>{".fenro-00000000000000aa"});
  handed.clear();
  sweeper.Sweep(1, 10, [&](const LeftoverRecord& record) { handed.push_back(record.name); });
  EXPECT_TRUE(handed.empty()) << "a record was handed over twice";
  sweeper.Sweep(1, 11, [&](const LeftoverRecord& record) { handed.push_back(record.name); });
  EXPECT_EQ(handed, std::vector<std::string>{".fenro-00000000000000bb"});
  // Only the running save's own record is left, and it goes when that save drops it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  mine.Drop(held);
  EXPECT_TRUE(fs::is_empty(folder));
  std::error_code ignored;
  fs::remove_all(pattern, ignored);
}

}  // namespace
}  // namespace pc
