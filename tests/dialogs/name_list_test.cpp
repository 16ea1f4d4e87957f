/*
 * Checks the sorted name list and the directory scan that fills it. The list lives in globals
 * (NameList, NameCount, DirectoryMode, IoFailed), so each fixture holds a TestMachine, whose
 * construction empties the list. One group of tests finds a position with FindName and passes it
 * to InsertName. The other loads a fake drive with entries, calls ScanDirectory and reads back
 * both the list and what the drive was asked. Drive and DirectoryMode have to be set before the
 * scan they are meant for.
 */
#include "dialogs/name_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fake_dos_drive.h"
#include "settings/settings.h"
#include "support/test_machine.h"

namespace fenro {
namespace {

using testing::FakeDosDrive;
using testing::FakeEntry;
using testing::TestMachine;

std::vector<std::string> Entries() {
  std::vector<std::string> names;
  for (int16_t k = 1; k <= NameCount; ++k) names.push_back(NameEntry(k));
  return names;
}

// FindName gives the position of a match, or minus the position where a missing name belongs, so
// the absolute value is the insertion point either way. With A and C listed, B gives -2 and goes
// in at 2; a duplicate goes in beside its equal.
void Insert(const std::string& name) {
  const int16_t p = FindName(name, 1, NameCount);
  InsertName(name, static_cast<int16_t>(p < 0 ? -p : p), NameCount);
}

class NameListTest : public ::testing::Test {
 protected:
  TestMachine tm;
};

TEST_F(NameListTest, InsertKeepsAscendingOrderAndDuplicatesSideBySide) {
  for (const char* name : {"B", "A", "C"}) Insert(name);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"A", "B", "C"}));
  Insert("A");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"A", "A", "B", "C"}));
  EXPECT_EQ(NameCount, 4);
}

TEST_F(NameListTest, FindNameOnTwoEntries) {
  Insert("A");
  Insert("C");
  struct Case {
    const char* name;
    int16_t expected;
  };
  // Positions count from 1, so a result is never 0 and the sign alone tells found from missing. A
  // name beyond the last entry gives -(NameCount + 1), here -3 for D.
  for (const Case& c : {Case{"B", -2}, Case{"D", -3}, Case{"0", -1}, Case{"C", 2}, Case{"A", 1},
                        Case{"", -1}, Case{"AA", -2}, Case{"CA", -3}}) {
    EXPECT_EQ(FindName(c.name, 1, NameCount), c.expected) << c.name;
  }
  EXPECT_EQ(FindName("X", 1, 0), -1);  // empty range
}

TEST_F(NameListTest, ByteOrderWithPrefixesFirst) {
  // Given in descending order, so every insertion goes to the front and moves the rest.
  const std::vector<std::string> sorted = {"..\\", ".\\", "0",         "A",          "A.KDF",
                                           "AB\\", "A\\", "ROMAN.KDF", "ROMAN2.KDF", "Z\xE9"};
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) Insert(*it);
  EXPECT_EQ(Entries(), sorted);
  // Every entry found where it stands; every gap reported where a name belongs.
  for (int16_t k = 1; k <= NameCount; ++k) EXPECT_EQ(FindName(sorted[k - 1], 1, NameCount), k);
  // The dot sorts before 1 and 1 before 2, so ROMAN1 belongs between entries 8 and 9, at position
  // 9.
  EXPECT_EQ(FindName("ROMAN1", 1, NameCount), -9);
  // Bytes must compare as unsigned: as a signed char, 0xFF would be negative and sort to the
  // front, giving -1 instead of -11.
  EXPECT_EQ(FindName("\xFF", 1, NameCount), -(NameCount + 1));
}

TEST_F(NameListTest, InsertInTheMiddleMovesOnlyTheLaterEntries) {
  for (const char* name : {"A", "B", "D", "E"}) Insert(name);
  InsertName("C", 3, NameCount);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  InsertName("F", 6, NameCount);  // at the end: nothing moves
  EXPECT_EQ(Entries(), (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));
}

TEST_F(NameListTest, StoredNamesAreCutToTwelveCharacters) {
  Insert("ABCDEFGHIJKLMNOP");
  Insert("B");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"ABCDEFGHIJKL", "B"}));
  // An entry is a length byte followed by 12 characters, 13 bytes in all.
  EXPECT_EQ(NameList[0], 12);
  EXPECT_EQ(NameList[13], 1);  // the next entry starts 13 bytes on
}

TEST_F(NameListTest, AFullListTakesNoMoreAndStaysWithinItsRoom) {
  for (int i = 0; i < 200; ++i) {
    char name[16];
    // The zero-padded numbers rise in byte order, so i + 1 is already the sorted position and no
    // search is needed.
    std::snprintf(name, sizeof name, "N%03d", i);
    InsertName(name, static_cast<int16_t>(i + 1), NameCount);
  }
  ASSERT_EQ(NameCount, 200);
  // Comparing the whole array also catches entries that were shifted while NameCount stayed at
  // 200.
  const auto before = NameList;
  InsertName("A", 1, NameCount);
  EXPECT_EQ(NameCount, 200);
  EXPECT_EQ(NameList, before);
}

class ScanDirectoryTest : public ::testing::Test {
 protected:
  FakeDosDrive& UseEntries(std::vector<FakeEntry> entries) {
    auto drive = std::make_unique<FakeDosDrive>(std::move(entries));
    // Taken before the move, because the unique_ptr is null afterwards. The machine then owns the
    // drive, so the reference is good only as long as the machine keeps it.
    FakeDosDrive& ref = *drive;
    tm.machine().SetDrive(std::move(drive));
    return ref;
  }
  TestMachine tm;
};

const std::vector<FakeEntry> kMixedFolder = {
    {".", 0x10},      {"..", 0x10},        {"FONTS", 0x10},   {"ROMAN.KDF", 0x20},
    {"HIDDEN", 0x12}, {"LOCKED", 0x11},    {"OLD", 0x30},     {"SECRET.KDF", 0x22},
    {"RO.KDF", 0x21}, {"PLAIN.KDA", 0x00}, {"ARCHIVE", 0x10},
};

TEST_F(ScanDirectoryTest, DirectoryModeTakesOnlyPlainDirectoriesWithABackslash) {
  FakeDosDrive& drive = UseEntries(kMixedFolder);
  DirectoryMode = true;
  // Set beforehand so that the check below proves the scan itself clears it.
  IoFailed = true;
  ScanDirectory("C:\\FONTS\\*", NameCount);
  // Only an attribute of exactly 0x10 is accepted: HIDDEN (0x12), LOCKED (0x11) and OLD (0x30)
  // contain that bit too and are still left out.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"..\\", ".\\", "ARCHIVE\\", "FONTS\\"}));
  EXPECT_EQ(NameEntry(4).size(), 6u);
  EXPECT_FALSE(IoFailed);
  ASSERT_EQ(drive.patterns.size(), 1u);
  EXPECT_EQ(drive.patterns[0], "C:\\FONTS\\*");
  EXPECT_EQ(drive.masks[0], 0x13);
  // The drive may leave the files out unseen.
  EXPECT_EQ(drive.directoriesOnly, std::vector<bool>{true});
}

TEST_F(ScanDirectoryTest, FileModeTakesEveryEntryUnchanged) {
  FakeDosDrive& drive = UseEntries(kMixedFolder);
  DirectoryMode = false;
  ScanDirectory("*.*", NameCount);
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{".", "..", "ARCHIVE", "FONTS", "HIDDEN", "LOCKED", "OLD",
                                      "PLAIN.KDA", "RO.KDF", "ROMAN.KDF", "SECRET.KDF"}));
  EXPECT_EQ(drive.directoriesOnly, std::vector<bool>{false});
}

TEST_F(ScanDirectoryTest, TwoScansShareOneSortedList) {
  UseEntries({{"ZED", 0x10}, {"A", 0x10}, {"M.KDF", 0x20}, {"B.KDF", 0x20}});
  NameCount = 0;
  DirectoryMode = true;
  ScanDirectory("*", NameCount);
  DirectoryMode = false;
  // A scan adds to the list without emptying it, so the caller resets NameCount before the first
  // of a pair.
  ScanDirectory("*.KD?", NameCount);  // the fake ignores the pattern: all four come again
  EXPECT_EQ(Entries(), (std::vector<std::string>{"A", "A\\", "B.KDF", "M.KDF", "ZED", "ZED\\"}));
}

TEST_F(ScanDirectoryTest, ADirectoryNameIsCutToTwelveAfterItsBackslash) {
  // An entry holds 12 characters: a full 8.3 directory name has no room left for the backslash.
  UseEntries({{"LONGNAME.EXT", 0x10}, {"LONGNAME.EX", 0x10}});
  DirectoryMode = true;
  ScanDirectory("*.*", NameCount);
  // LONGNAME.EX has 11 characters and keeps its backslash as the twelfth. T sorts before the
  // backslash, so the cut name comes first.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"LONGNAME.EXT", "LONGNAME.EX\\"}));
}

TEST_F(ScanDirectoryTest, KeepsTheFirstTwoHundredDeliveredSorted) {
  std::vector<FakeEntry> entries;
  for (int i = 249; i >= 0; --i) {  // delivered in descending order
    char name[16];
    std::snprintf(name, sizeof name, "F%03d", i);
    entries.push_back({name, 0x20});
  }
  FakeDosDrive& drive = UseEntries(entries);
  ScanDirectory("*", NameCount);
  ASSERT_EQ(NameCount, 200);
  // The 200 names delivered first are F249 down to F050; the lower ones come too late, although
  // they would sort ahead.
  EXPECT_EQ(NameEntry(1), "F050");
  EXPECT_EQ(NameEntry(200), "F249");
  for (int16_t k = 1; k < NameCount; ++k) EXPECT_LT(NameEntry(k), NameEntry(k + 1));
  // One entry beyond the 200 may be fetched before the full list ends the scan.
  EXPECT_LE(drive.delivered, 201);  // the rest is never read
}

TEST_F(ScanDirectoryTest, ASecondScanFillsOnlyUpToTwoHundredInAll) {
  std::vector<FakeEntry> entries;
  for (int i = 0; i < 150; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "D%03d", i);
    entries.push_back({name, 0x20});
  }
  UseEntries(entries);
  ScanDirectory("*", NameCount);
  ASSERT_EQ(NameCount, 150);
  DirectoryMode = true;  // the same names as directories, now with a backslash
  // The first drive got its own copy of the vector, so this changes only what the second one
  // delivers.
  for (auto& entry : entries) entry.attribute = 0x10;
  UseEntries(entries);
  ScanDirectory("*", NameCount);
  EXPECT_EQ(NameCount, 200);
  EXPECT_EQ(NameEntry(1), "D000");
  EXPECT_EQ(NameEntry(2), "D000\\");
  // Just 50 places are left, taken by D000 to D049 with a backslash. Each follows its plain twin,
  // so these pairs fill entries 1 to 100 and D050 stands alone at 101.
  EXPECT_EQ(NameEntry(100), "D049\\");
  EXPECT_EQ(NameEntry(101), "D050");
}

TEST_F(ScanDirectoryTest, AFullListOnlyClearsIoFailedAndAsksForTheFirstEntry) {
  // Equal names keep the list sorted wherever they go in, so position 1 will do each time.
  for (int i = 0; i < 200; ++i) InsertName("X", 1, NameCount);
  FakeDosDrive& drive = UseEntries({{"A", 0x20}, {"B", 0x20}});
  const auto before = NameList;
  IoFailed = true;
  ScanDirectory("*", NameCount);
  EXPECT_FALSE(IoFailed);
  EXPECT_EQ(NameCount, 200);
  EXPECT_EQ(NameList, before);
  EXPECT_EQ(drive.patterns.size(), 1u);
  EXPECT_EQ(drive.findNextCalls, 0);
}

TEST_F(ScanDirectoryTest, AScanThatMatchesNothingLeavesTheListAsItWas) {
  Insert("KEEP");
  Insert("ME");
  UseEntries({});
  IoFailed = true;
  ScanDirectory("C:\\NOWHERE\\*", NameCount);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"KEEP", "ME"}));
  EXPECT_FALSE(IoFailed);
}

TEST_F(ScanDirectoryTest, NoDriveAtAllIsAPathNotFound) {
  Insert("KEEP");
  ScanDirectory("*", NameCount);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"KEEP"}));
}

TEST(DialogsStateTest, ResetEmptiesTheListingState) {
  TestMachine tm;
  // These are globals, so constructing the second machine resets them even though the first is
  // still alive.
  NameCount = 7;
  DirectoryMode = true;
  TestMachine fresh;  // a fresh program state
  EXPECT_EQ(NameCount, 0);
  EXPECT_FALSE(DirectoryMode);
}

}  // namespace
}  // namespace fenro
