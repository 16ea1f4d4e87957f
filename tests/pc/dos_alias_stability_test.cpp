// Aliases on drive C: stay with their host names for the whole run while other processes change
// the folder: a name that goes keeps its alias reserved, a name that comes gets a new one.
#include <gtest/gtest.h>

#include "dos_drive_test_support.h"

namespace pc {
namespace {

class DosAliasStabilityTest : public MemoryDriveTest {
 protected:
  DosAliasStabilityTest() {
    for (const char* name : {"longfontname_a.kdf", "longfontname_b.kdf", "longfontname_c.kdf"}) {
      host->AddFile(name, name);
    }
  }

  std::string Read(const std::string& path) {
    int handle = -1;
    if (drive->OpenRead(path, handle) != kDosOk) return "(no file)";
    uint8_t buffer[64];
    std::size_t got = 0;
    EXPECT_EQ(drive->Read(handle, buffer, sizeof buffer, got), kDosOk);
    drive->Close(handle);
    return std::string(buffer, buffer + got);
  }
};

TEST_F(DosAliasStabilityTest, SaveAfterAnotherProcessDeletesAnEarlierNameWritesTheLoadedFile) {
  EXPECT_EQ(List("*.KDF"),
            (std::vector<std::string>{"LONGFO~1.KDF", "LONGFO~2.KDF", "LONGFO~3.KDF"}));
  EXPECT_EQ(Read("LONGFO~2.KDF"), "longfontname_b.kdf");
  host->Remove("longfontname_a.kdf");
  EXPECT_EQ(List("*.KDF"), (std::vector<std::string>{"LONGFO~2.KDF", "LONGFO~3.KDF"}));
  ASSERT_EQ(SaveThrough(*drive, "LONGFO~2.KDF", "saved"), kDosOk);
  EXPECT_EQ(host->Contents("longfontname_b.kdf"), "saved");
  EXPECT_EQ(host->Contents("longfontname_c.kdf"), "longfontname_c.kdf");
  // The alias of the name that went still names that file alone: it opens nothing, and a save
  // under it makes that file again and writes none of the others.
  EXPECT_EQ(Read("LONGFO~1.KDF"), "(no file)");
  ASSERT_EQ(SaveThrough(*drive, "LONGFO~1.KDF", "again"), kDosOk);
  EXPECT_EQ(host->Contents("longfontname_a.kdf"), "again");
  EXPECT_EQ(host->Contents("longfontname_b.kdf"), "saved");
  EXPECT_EQ(host->Contents("longfontname_c.kdf"), "longfontname_c.kdf");
  EXPECT_FALSE(host->Exists("LONGFO~1.KDF"));
  EXPECT_EQ(List("*.KDF"),
            (std::vector<std::string>{"LONGFO~1.KDF", "LONGFO~2.KDF", "LONGFO~3.KDF"}));
}

TEST_F(DosAliasStabilityTest, NamesThatComeGetNewAliasesAndNeverAGoneNamesOne) {
  List("*.*");
  struct Step {
    const char* add;     // a file another process makes, or null
    const char* remove;  // one it removes, or null
    std::vector<std::string> listing;
  };
  const Step steps[] = {
      // Sorts before every other name, yet takes the next number.
      {"longfontname_0.kdf",
       nullptr,
       {"LONGFO~4.KDF", "LONGFO~1.KDF", "LONGFO~2.KDF", "LONGFO~3.KDF"}},
      {nullptr, "longfontname_a.kdf", {"LONGFO~4.KDF", "LONGFO~2.KDF", "LONGFO~3.KDF"}},
      // ~1 stays the gone name's: the next new name gets ~5.
      {"longfontname_d.kdf",
       nullptr,
       {"LONGFO~4.KDF", "LONGFO~2.KDF", "LONGFO~3.KDF", "LONGFO~5.KDF"}},
      // A file named as the reserved alias is another file, so it gets another alias.
      {"LONGFO~1.KDF",
       nullptr,
       {"LONGFO~6.KDF", "LONGFO~4.KDF", "LONGFO~2.KDF", "LONGFO~3.KDF", "LONGFO~5.KDF"}},
      // The name that went comes back with its own alias.
      {"longfontname_a.kdf",
       "LONGFO~1.KDF",
       {"LONGFO~4.KDF", "LONGFO~1.KDF", "LONGFO~2.KDF", "LONGFO~3.KDF", "LONGFO~5.KDF"}},
  };
  for (const Step& step : steps) {
    if (step.add != nullptr) host->AddFile(step.add, step.add);
    if (step.remove != nullptr) host->Remove(step.remove);
    EXPECT_EQ(List("*.KDF"), step.listing) << (step.add ? step.add : step.remove);
  }
  EXPECT_EQ(Read("LONGFO~1.KDF"), "longfontname_a.kdf");
  EXPECT_EQ(Read("LONGFO~4.KDF"), "longfontname_0.kdf");
}

TEST_F(DosAliasStabilityTest, AliasesOutliveTheTablesDroppedForOtherFolders) {
  List("*.*");
  host->Remove("longfontname_a.kdf");
  host->AddFile("longfontname_0.kdf", "0");
  // More folders than the drive keeps tables for, each listed once.
  for (int i = 0; i < 12; ++i) {
    host->AddDirectory("d" + std::to_string(i));
    List("D" + std::to_string(i) + "\\*.*");
  }
  EXPECT_EQ(List("*.KDF"),
            (std::vector<std::string>{"LONGFO~4.KDF", "LONGFO~2.KDF", "LONGFO~3.KDF"}));
}

TEST_F(DosAliasStabilityTest, ANewRunGivesAliasesInHostNameOrderAgain) {
  List("*.*");
  host->Remove("longfontname_a.kdf");
  host->AddFile("longfontname_0.kdf", "0");
  HostDosDrive fresh(std::make_unique<BorrowedFolder>(*host));
  EXPECT_EQ(NamesOf(ListAll(fresh, "*.KDF").first),
            (std::vector<std::string>{"LONGFO~1.KDF", "LONGFO~2.KDF", "LONGFO~3.KDF"}));
}

// A listing that stops at its first name has shown no other alias, yet the names read with it
// keep the aliases that read gives them, when the folder changes and when its table is dropped for
// other folders' before they are shown.
TEST_F(DosAliasStabilityTest, NamesNotYetShownKeepTheAliasesOfTheirFirstRead) {
  for (const bool dropped : {false, true}) {
    MemoryHostFolder folder;
    folder.AddDirectory("fonts");
    for (const char* name : {"a.kdf", "longfontname_b.kdf", "longfontname_c.kdf"}) {
      folder.AddFile(std::string("fonts/") + name, name);
    }
    for (int i = 0; i < 12; ++i) folder.AddDirectory("d" + std::to_string(i));
    HostDosDrive fresh(std::make_unique<BorrowedFolder>(folder));
    DiskTransferArea dta;
    ASSERT_EQ(fresh.FindFirst("FONTS\\*.KDF", 0x13, dta), kDosOk);
    EXPECT_EQ(dta.Name(), "A.KDF");
    if (dropped) {
      // More folders than the drive keeps tables for, each listed once.
      for (int i = 0; i < 12; ++i) ListAll(fresh, "D" + std::to_string(i) + "\\*.*");
    }
    folder.AddFile("fonts/longfontname_a.kdf", "new");  // sorts before the others: it would take ~1
    EXPECT_EQ(NamesOf(ListAll(fresh, "FONTS\\*.KDF").first),
              (std::vector<std::string>{"A.KDF", "LONGFO~3.KDF", "LONGFO~1.KDF", "LONGFO~2.KDF"}))
        << (dropped ? "table dropped" : "folder changed");
  }
}

}  // namespace
}  // namespace pc
