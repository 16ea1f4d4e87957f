// Find first and next on drive C: over an in-memory folder.
#include <gtest/gtest.h>

#include "dos_drive_test_support.h"

namespace pc {
namespace {

// Checks searches on the drive: which entries a pattern and attribute mask give, in what order,
// and which code ends or refuses them. Most tests search through the drive and compare the result
// with a small folder tree that the fixture builds in memory. Others alter that tree through host
// between searches, or read its call counts to see how often the drive goes back to the folder.
// The order of results follows the host names by byte value, not the DOS names.
class DosFindTest : public MemoryDriveTest {
 protected:
  DosFindTest() {
    host->AddFile("roman.kdf", "R");
    host->AddFile("Notes.txt", "N");
    host->AddFile("readme", "");
    host->AddFile(".hidden", "");
    // These three names differ only in the length of their extension, which shows how a question
    // mark treats the blanks that pad a short one.
    host->AddFile("x.kd", "");
    host->AddFile("x.kdf", "");
    host->AddFile("x.k", "");
    host->AddDirectory("fonts");
    host->AddDirectory("fonts/old");
    host->AddFile("fonts/bold.kdf", "B");
  }
};

TEST_F(DosFindTest, RootListsEverythingButDotFilesAndHasNoDotEntries) {
  auto [found, code] = ListAll(*drive, "C:\\*.*");
  EXPECT_EQ(code, kDosNoMoreFiles);
  // Notes.txt comes before fonts because a capital N sorts below a small f in the host names.
  const std::vector<Found> expected = {{"NOTES.TXT", 0x20}, {"FONTS", 0x10}, {"README", 0x20},
                                       {"ROMAN.KDF", 0x20}, {"X.K", 0x20},   {"X.KD", 0x20},
                                       {"X.KDF", 0x20}};
  EXPECT_EQ(found, expected);
}

TEST_F(DosFindTest, PatternsPickEntries) {
  // A pattern without a dot leaves the extension blank, so names with an extension don't match.
  EXPECT_EQ(List("*"), (std::vector<std::string>{"FONTS", "README"}));
  // The question mark also matches a padding blank, so X.KD is found; X.K is not, as its second
  // extension character is a blank where D is required.
  EXPECT_EQ(List("*.KD?"), (std::vector<std::string>{"ROMAN.KDF", "X.KD", "X.KDF"}));
  EXPECT_EQ(List("x.*"), (std::vector<std::string>{"X.K", "X.KD", "X.KDF"}));
  EXPECT_EQ(List("fonts\\*.kdf"), (std::vector<std::string>{"BOLD.KDF"}));
  EXPECT_EQ(List("C:/FONTS/*"), (std::vector<std::string>{".", "..", "OLD"}));
  EXPECT_EQ(List("\\FONTS\\OLD\\..\\*.*"),
            (std::vector<std::string>{".", "..", "BOLD.KDF", "OLD"}));
}

TEST_F(DosFindTest, DotEntriesOnlyBelowTheRootAndAlwaysPlainDirectories) {
  host->ChangeMode("", 0555);  // a read-only root must not hide the way up
  host->ChangeMode("fonts", 0555);
  auto [found, code] = ListAll(*drive, "FONTS\\*");
  EXPECT_EQ(code, kDosNoMoreFiles);
  // The attributes stay 0x10 rather than 0x11, although both folders have lost their write
  // permission.
  const std::vector<Found> expected = {{".", 0x10}, {"..", 0x10}, {"OLD", 0x10}};
  EXPECT_EQ(found, expected);
  EXPECT_EQ(List("*."), (std::vector<std::string>{"FONTS", "README"}));
}

TEST_F(DosFindTest, ResultCodes) {
  struct Case {
    const char* pattern;
    int code;
  };
  // The code tells which part was wrong: a malformed or empty last component gives file not found,
  // a directory part that can't be followed gives path not found, and a valid pattern without a
  // match gives no more files. In FO*\* the wildcard stands in the directory part, where it isn't
  // expanded to FONTS.
  const Case cases[] = {
      {"A.B.C", kDosFileNotFound},       {".X", kDosFileNotFound},
      {"C:\\FONTS\\", kDosFileNotFound}, {"C:\\..\\X", kDosPathNotFound},
      {"..\\*.*", kDosPathNotFound},     {"FONTS\\..\\..\\*", kDosPathNotFound},
      {"NOSUCH\\*", kDosPathNotFound},   {"ROMAN.KDF\\*", kDosPathNotFound},
      {"D:\\*", kDosPathNotFound},       {"FO*\\*", kDosPathNotFound},
      {"*.XYZ", kDosNoMoreFiles},        {"NONE", kDosNoMoreFiles},
  };
  for (const Case& c : cases) {
    DiskTransferArea dta;
    EXPECT_EQ(drive->FindFirst(c.pattern, 0x13, dta), c.code) << c.pattern;
  }
}

TEST_F(DosFindTest, FindNextPastTheEndKeepsSayingNoMoreFiles) {
  DiskTransferArea dta;
  ASSERT_EQ(drive->FindFirst("ROMAN.KDF", 0x13, dta), kDosOk);
  EXPECT_EQ(drive->FindNext(dta), kDosNoMoreFiles);
  EXPECT_EQ(drive->FindNext(dta), kDosNoMoreFiles);
  // An area that no FindFirst has filled holds no search to continue, and FindNext answers as at
  // the end of one.
  DiskTransferArea blank;
  EXPECT_EQ(drive->FindNext(blank), kDosNoMoreFiles);
}

TEST_F(DosFindTest, MaskDecidesBetweenFilesAndDirectories) {
  host->AddFile("locked.kdf", "", 0444);
  host->AddSpecial("pipe.kdf");
  // Mask 0 drops the directory FONTS but still lets the read-only LOCKED.KDF through.
  EXPECT_EQ(List("*.*", 0x00),
            (std::vector<std::string>{"NOTES.TXT", "LOCKED.KDF", "PIPE.KDF", "README", "ROMAN.KDF",
                                      "X.K", "X.KD", "X.KDF"}));
  auto [found, code] = ListAll(*drive, "*.KDF");
  // Mode 0444 adds the read-only bit 0x01 to 0x20, giving 0x21; the pipe is listed like an
  // ordinary file.
  const std::vector<Found> expected = {
      {"LOCKED.KDF", 0x21}, {"PIPE.KDF", 0x20}, {"ROMAN.KDF", 0x20}, {"X.KDF", 0x20}};
  EXPECT_EQ(found, expected);
  EXPECT_EQ(List("*.*", 0x08), std::vector<std::string>{});  // the volume label alone
}

TEST_F(DosFindTest, TransferAreaHoldsSizeNameAndTheWholeSearch) {
  host->AddFile("fonts/big.kdf", std::string(12288, 'x'));
  DiskTransferArea dta;
  ASSERT_EQ(drive->FindFirst("FONTS\\B*.KDF", 0x13, dta), kDosOk);
  EXPECT_EQ(dta.Name(), "BIG.KDF");
  // The size is stored low byte first: 12288 is 0x3000, so the bytes are 00 30 00 00. The top byte
  // is made unsigned before its shift by 24, so it can't land in a sign bit.
  const uint32_t size = dta.bytes[26] | dta.bytes[27] << 8 | dta.bytes[28] << 16 |
                        static_cast<uint32_t>(dta.bytes[29]) << 24;
  EXPECT_EQ(size, 12288u);
  // The name starts at byte 30 and BIG.KDF has seven characters, so its terminator is at byte 37.
  EXPECT_EQ(dta.bytes[30 + 7], 0);  // NUL after the name

  // A second search in between does not disturb the first: its state is in its own area.
  DiskTransferArea other;
  ASSERT_EQ(drive->FindFirst("*.*", 0x13, other), kDosOk);
  ASSERT_EQ(drive->FindNext(dta), kDosOk);
  EXPECT_EQ(dta.Name(), "BOLD.KDF");
  EXPECT_EQ(drive->FindNext(dta), kDosNoMoreFiles);
  ASSERT_EQ(drive->FindNext(other), kDosOk);
  EXPECT_EQ(other.Name(), "FONTS");
}

TEST_F(DosFindTest, AliasesAreListedAndOpenTheirFiles) {
  host->AddFile("My Long Font Name.kdf", "long");
  // This host name is already a valid DOS name and sorts below roman.kdf, so it keeps ROMAN.KDF
  // and the older file becomes ROMAN~1.KDF.
  host->AddFile("ROMAN.KDF", "upper");  // clashes with roman.kdf once upper-cased
  EXPECT_EQ(List("*.KDF"),
            (std::vector<std::string>{"MYLONG~1.KDF", "ROMAN.KDF", "ROMAN~1.KDF", "X.KDF"}));
  for (auto [dosName, contents] : {std::pair{"MYLONG~1.KDF", "long"},
                                   {"mylong~1.kdf", "long"},
                                   {"ROMAN.KDF", "upper"},
                                   {"Roman~1.Kdf", "R"}}) {
    int handle = -1;
    ASSERT_EQ(drive->OpenRead(dosName, handle), kDosOk) << dosName;
    uint8_t buffer[16];
    std::size_t got = 0;
    ASSERT_EQ(drive->Read(handle, buffer, sizeof buffer, got), kDosOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), contents) << dosName;
    EXPECT_EQ(drive->Close(handle), kDosOk);
  }
}

TEST(DosFindOrderTest, AliasesDoNotDependOnTheOrderTheHostListsIn) {
  std::vector<std::vector<std::string>> listings;
  for (bool reverse : {false, true}) {
    auto folder = std::make_unique<MemoryHostFolder>();
    for (const char* name : {"font.kdf", "Font.kdf", "FONT.KDF", "long font a.kdf",
                             "long font b.kdf", "longfo~1.kdf"}) {
      folder->AddFile(name, name);
    }
    // Set before the folder is moved into the drive, since the pointer is empty afterwards.
    folder->ReverseListing(reverse);
    HostDosDrive drive(std::move(folder));
    auto [found, code] = ListAll(drive, "*.*");
    listings.push_back(NamesOf(found));
  }
  EXPECT_EQ(listings[0], listings[1]);
  // longfo~1.kdf keeps its literal name, so the two long names take ~2 and ~3. They are still
  // listed ahead of it, because a space sorts below the f in their host names.
  EXPECT_EQ(listings[0],
            (std::vector<std::string>{"FONT.KDF", "FONT~1.KDF", "FONT~2.KDF", "LONGFO~2.KDF",
                                      "LONGFO~3.KDF", "LONGFO~1.KDF"}));
}

TEST_F(DosFindTest, FolderIsReadOnceUntilItChanges) {
  const int before = host->Calls(MemoryHostFolder::Op::List);
  List("*.*");
  List("*.KD?");
  int handle = -1;
  ASSERT_EQ(drive->OpenRead("ROMAN.KDF", handle), kDosOk);
  drive->Close(handle);
  // Two searches and an open by name together cost one read of the folder.
  EXPECT_EQ(host->Calls(MemoryHostFolder::Op::List), before + 1);

  host->AddFile("new.kdf", "");
  EXPECT_EQ(List("N*.*"), (std::vector<std::string>{"NOTES.TXT", "NEW.KDF"}));
  EXPECT_EQ(host->Calls(MemoryHostFolder::Op::List), before + 2);
}

// A caller that takes only directories lets the drive leave the files out by the kind the folder's
// read showed, without a stat each; the directories come as from FindFirst.
TEST_F(DosFindTest, DirectoriesOnlySearchStatsNoFile) {
  // Enough files that a stat for each would far exceed the three calls expected below.
  for (int i = 0; i < 50; ++i) host->AddFile("file" + std::to_string(i), "");
  host->AddDirectory("zfolder");
  List("*");  // the folder read before counting
  const int before = host->Calls(MemoryHostFolder::Op::Stat);
  std::vector<Found> found;
  DiskTransferArea dta;
  // FindNext needs no directory variant: the restriction set by the first call still holds as the
  // search continues.
  for (int code = drive->FindFirstDirectory("*", 0x13, dta); code == kDosOk;
       code = drive->FindNext(dta)) {
    found.push_back({dta.Name(), dta.Attribute()});
  }
  EXPECT_EQ(found, (std::vector<Found>{{"FONTS", 0x10}, {"ZFOLDER", 0x10}}));
  // One stat of the folder to see it is unchanged, one for each directory's time.
  EXPECT_EQ(host->Calls(MemoryHostFolder::Op::Stat), before + 3);
  // The same pattern after it finds every entry again.
  EXPECT_EQ(List("FILE1*").size(), 11u);
}

// Two listings one after the other read a folder once when its last change was longer ago than
// a later change could share its mtime; sooner than that, the second listing reads it again.
TEST_F(DosFindTest, JustChangedFolderIsReadAgainOnlyWhileAChangeCouldHide) {
  struct Case {
    int64_t leadNs;  // how long before the listings the folder changed
    int reads;
  };
  // With a lead of 500 ms the first listing can be reused, so the folder is read once; with 1 ms
  // both listings read it.
  for (const Case c : {Case{int64_t{500} * 1000000, 1}, Case{int64_t{1} * 1000000, 2}}) {
    // The read count makes the name differ between the cases, so each one really adds an entry and
    // changes the folder.
    host->AddFile("new" + std::to_string(c.reads) + ".kdf", "");
    host->SetClockLead(c.leadNs);
    const int before = host->Calls(MemoryHostFolder::Op::List);
    List("*");
    List("*.KD?");
    EXPECT_EQ(host->Calls(MemoryHostFolder::Op::List), before + c.reads) << c.leadNs;
  }
}

TEST_F(DosFindTest, CurrentDirectoryAndRelativePaths) {
  EXPECT_EQ(drive->CurrentPath(), "");
  // The root has no parent, so going up from it is refused and not ignored.
  EXPECT_EQ(drive->ChangeDirectory(".."), kDosPathNotFound);
  ASSERT_EQ(drive->ChangeDirectory("fonts\\old"), kDosOk);
  EXPECT_EQ(drive->CurrentPath(), "FONTS\\OLD");
  EXPECT_EQ(List("..\\*.KDF"), (std::vector<std::string>{"BOLD.KDF"}));
  // A leading backslash starts from the root, whatever the current directory is.
  EXPECT_EQ(List("\\*"), (std::vector<std::string>{"FONTS", "README"}));
  ASSERT_EQ(drive->ChangeDirectory(".."), kDosOk);
  int handle = -1;
  EXPECT_EQ(drive->OpenRead("BOLD.KDF", handle), kDosOk);
  EXPECT_EQ(drive->ChangeDirectory("C:\\NOSUCH"), kDosPathNotFound);
  // A failed change leaves the current directory where it was.
  EXPECT_EQ(drive->CurrentPath(), "FONTS");
  ASSERT_EQ(drive->ChangeDirectory("C:\\"), kDosOk);
  EXPECT_EQ(drive->CurrentPath(), "");
}

}  // namespace
}  // namespace pc
