// Record files on drive C: over an in-memory folder: reading, creating, and saving safely.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "dos_drive_test_support.h"

namespace pc {
namespace {

using Op = MemoryHostFolder::Op;

constexpr std::size_t kRecord = 12288;

class DosFilesTest : public MemoryDriveTest {
 protected:
  DosFilesTest() {
    host->AddFile("short.kdf", std::string(100, 's'));
    host->AddFile("exact.kdf", std::string(kRecord, 'e'));
    host->AddFile("long.kdf", std::string(20000, 'l'));
    host->AddFile("font.kdf", std::string(kRecord, 'o'), 0640);
    host->AddDirectory("fonts");
  }

  // Opens, reads one record and closes; returns the bytes read.
  std::string ReadRecord(const std::string& path) {
    int handle = -1;
    EXPECT_EQ(drive->OpenRead(path, handle), kDosOk) << path;
    std::vector<uint8_t> buffer(kRecord);
    std::size_t got = 0;
    EXPECT_EQ(drive->Read(handle, buffer.data(), buffer.size(), got), kDosOk);
    EXPECT_EQ(drive->Close(handle), kDosOk);
    return std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
  }

  int Save(const std::string& path, const std::string& bytes) {
    return SaveThrough(*drive, path, bytes);
  }

  std::string NewFont() const { return std::string(kRecord, 'n'); }
};

TEST_F(DosFilesTest, ShortExactAndLongFiles) {
  EXPECT_EQ(ReadRecord("SHORT.KDF"), std::string(100, 's'));
  EXPECT_EQ(ReadRecord("C:\\EXACT.KDF"), std::string(kRecord, 'e'));
  EXPECT_EQ(ReadRecord("long.kdf"), std::string(kRecord, 'l'));
  EXPECT_EQ(host->OpenDescriptors(), 0u);
}

TEST_F(DosFilesTest, OnlyRegularFilesOpenForReading) {
  host->AddSpecial("pipe.kdf");
  host->AddFile("secret.kdf", "x", 0200);
  struct Case {
    const char* path;
    int code;
  };
  const Case cases[] = {
      {"PIPE.KDF", kDosAccessDenied},
      {"FONTS", kDosAccessDenied},
      {"SECRET.KDF", kDosAccessDenied},
      {"NONE.KDF", kDosFileNotFound},
      {"NOSUCH\\A.KDF", kDosPathNotFound},
      {"C:\\..\\FONT.KDF", kDosPathNotFound},
      {"A.B.C", kDosFileNotFound},
      {"*.KDF", kDosFileNotFound},
      {"FONTNAMETOOLONG.KDF", kDosFileNotFound},
  };
  for (const Case& c : cases) {
    int handle = -1;
    EXPECT_EQ(drive->OpenRead(c.path, handle), c.code) << c.path;
  }
  EXPECT_EQ(host->OpenDescriptors(), 0u);
}

TEST_F(DosFilesTest, NewFileAppearsUnderItsUpperCaseNameOnlyWhenClosed) {
  int handle = -1;
  ASSERT_EQ(drive->Create("fonts\\new.kdf", handle), kDosOk);
  const std::string font = NewFont();
  ASSERT_EQ(drive->Write(handle, reinterpret_cast<const uint8_t*>(font.data()), font.size()),
            kDosOk);
  EXPECT_FALSE(host->Exists("fonts/NEW.KDF"));
  EXPECT_EQ(List("FONTS\\*.*"), (std::vector<std::string>{".", ".."}));  // the temporary is hidden
  ASSERT_EQ(drive->Close(handle), kDosOk);
  EXPECT_EQ(host->Names("fonts"), std::vector<std::string>{"NEW.KDF"});
  EXPECT_EQ(host->Contents("fonts/NEW.KDF"), font);
  EXPECT_EQ(List("FONTS\\*.KDF"), std::vector<std::string>{"NEW.KDF"});
  EXPECT_EQ(ReadRecord("FONTS\\NEW.KDF"), font);
}

TEST_F(DosFilesTest, ReplacingKeepsTheHostNameAndTheMode) {
  ASSERT_EQ(Save("FONT.KDF", NewFont()), kDosOk);
  EXPECT_EQ(host->Contents("font.kdf"), NewFont());
  EXPECT_FALSE(host->Exists("FONT.KDF"));
  EXPECT_EQ(host->ModeOf("font.kdf"), 0640u);
  // A longer old file is left exactly one record long.
  ASSERT_EQ(Save("LONG.KDF", NewFont()), kDosOk);
  EXPECT_EQ(host->Contents("long.kdf")->size(), kRecord);
}

// Saving again over a file the drive knows reads the folder no more, so a Save costs the same in
// a folder of any size; a name new to the drive, or one whose file has gone, has it read again,
// as a file the folder gained meanwhile may hold that DOS name.
TEST_F(DosFilesTest, SavingOverAKnownFileReadsTheFolderNoMore) {
  ASSERT_EQ(Save("FONT.KDF", NewFont()), kDosOk);
  const int lists = host->Calls(Op::List);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Save("FONT.KDF", NewFont()), kDosOk);
  EXPECT_EQ(host->Calls(Op::List), lists);
  host->AddFile("Other.KDF", "theirs");  // made behind the drive's back
  ASSERT_EQ(Save("OTHER.KDF", NewFont()), kDosOk);
  EXPECT_EQ(host->Contents("Other.KDF"), NewFont());
  EXPECT_FALSE(host->Exists("OTHER.KDF"));
  host->Remove("font.kdf");
  ASSERT_EQ(Save("FONT.KDF", NewFont()), kDosOk);
  EXPECT_GT(host->Calls(Op::List), lists);
  EXPECT_EQ(host->Contents("font.kdf"), NewFont());
}

TEST_F(DosFilesTest, SavingThroughASymbolicLinkReplacesItsTarget) {
  host->AddFile("fonts/real.kdf", "old");
  host->AddSymlink("link.kdf", "fonts/real.kdf");
  ASSERT_EQ(Save("LINK.KDF", NewFont()), kDosOk);
  EXPECT_EQ(host->Contents("fonts/real.kdf"), NewFont());
  std::string target;
  ASSERT_EQ(host->ResolveLink("link.kdf", target), 0);
  EXPECT_EQ(target, "fonts/real.kdf");  // still a link
  EXPECT_EQ(host->Names("fonts"), std::vector<std::string>{"real.kdf"});
}

// A user who is not the superuser cannot give a file away, but keeps its group where they are in
// it; the superuser keeps both.
TEST_F(DosFilesTest, SaveKeepsOwnerAndGroupWhereTheUserMaySetThem) {
  struct Case {
    uint32_t user, owner, group;  // the saving user (whose group is the same id), the old file's
    uint32_t ownerAfter, groupAfter;
  };
  const Case cases[] = {
      {0, 2000, 3000, 2000, 3000},
      {1000, 1000, 1000, 1000, 1000},
      {1000, 2000, 1000, 1000, 1000},  // group-writable file of another user: the group stays
      {1000, 2000, 3000, 1000, 1000},  // neither may be kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.user) + " saves " + std::to_string(c.owner) + ":" +
                 std::to_string(c.group));
    host->AddFile("owned.kdf", "old", 0660);
    host->ChangeOwner("owned.kdf", c.owner, c.group);
    host->ActAs(c.user, c.user);
    ASSERT_EQ(Save("OWNED.KDF", NewFont()), kDosOk);
    EXPECT_EQ(host->OwnerOf("owned.kdf"), c.ownerAfter);
    EXPECT_EQ(host->GroupOf("owned.kdf"), c.groupAfter);
    EXPECT_EQ(host->ModeOf("owned.kdf"), 0660u);
    EXPECT_EQ(host->Contents("owned.kdf"), NewFont());
  }
}

TEST_F(DosFilesTest, RefusedCreatesLeaveEverythingAsItWas) {
  host->AddFile("locked.kdf", "locked", 0444);
  host->AddSpecial("pipe.kdf");
  host->AddDirectory("ro", 0555);
  host->AddFile("ro/in.kdf", "in");
  struct Case {
    const char* path;
    int code;
  };
  const Case cases[] = {
      {"LOCKED.KDF", kDosAccessDenied},      {"PIPE.KDF", kDosAccessDenied},
      {"FONTS", kDosAccessDenied},           {"RO\\IN.KDF", kDosAccessDenied},
      {"RO\\NEW.KDF", kDosAccessDenied},     {"NOSUCH\\NEW.KDF", kDosPathNotFound},
      {"C:\\..\\NEW.KDF", kDosPathNotFound}, {"LONGFONTNAME.KDF", kDosFileNotFound},
      {"A.B.C", kDosFileNotFound},           {"NEW.KDFX", kDosFileNotFound},
      {"NE*.KDF", kDosFileNotFound},         {"", kDosFileNotFound},
  };
  const std::vector<std::string> rootBefore = host->Names("");
  for (const Case& c : cases) {
    int handle = -1;
    EXPECT_EQ(drive->Create(c.path, handle), c.code) << c.path;
  }
  EXPECT_EQ(host->Names(""), rootBefore);
  EXPECT_EQ(host->Names("ro"), std::vector<std::string>{"in.kdf"});
  EXPECT_EQ(host->Contents("locked.kdf"), "locked");
  EXPECT_EQ(host->OpenDescriptors(), 0u);
}

// Each host step of a save fails in turn, over an old file and for a new one: the save reports an
// error, the old file is byte for byte as it was, and no temporary file is left.
TEST_F(DosFilesTest, FailureAtAnyStepKeepsTheOldFileAndLeavesNoTemporary) {
  struct Case {
    Op op;
    int error;
    int code;
    bool newFileToo;  // a new file has no mode to take over
  };
  const Case cases[] = {
      {Op::CreateTemporary, ENOSPC, kDosAccessDenied, true},
      {Op::CreateTemporary, EACCES, kDosAccessDenied, true},
      {Op::Write, ENOSPC, kDosWriteFault, true},
      {Op::Write, EIO, kDosWriteFault, true},
      {Op::Flush, EIO, kDosWriteFault, true},
      {Op::SetOwner, EIO, kDosWriteFault, false},
      {Op::SetMode, EPERM, kDosWriteFault, false},
      {Op::Publish, EIO, kDosWriteFault, true},
      {Op::Publish, EACCES, kDosAccessDenied, true},
  };
  const std::vector<std::string> before = host->Names("");
  for (const Case& c : cases) {
    for (const char* path : {"FONT.KDF", "FRESH.KDF"}) {
      if (!c.newFileToo && std::string(path) == "FRESH.KDF") continue;
      SCOPED_TRACE(std::string(path) + " failing op " + std::to_string(static_cast<int>(c.op)));
      host->FailCall(c.op, 1, c.error);
      EXPECT_EQ(Save(path, NewFont()), c.code);
      EXPECT_EQ(host->Contents("font.kdf"), std::string(kRecord, 'o'));
      EXPECT_EQ(host->ModeOf("font.kdf"), 0640u);
      EXPECT_EQ(host->Names(""), before);
      EXPECT_EQ(host->OpenDescriptors(), 0u);
    }
  }
  // And the drive still saves afterwards.
  ASSERT_EQ(Save("FONT.KDF", NewFont()), kDosOk);
  EXPECT_EQ(host->Contents("font.kdf"), NewFont());
}

TEST_F(DosFilesTest, FolderSyncFailureIsReportedAfterTheNewFileIsInPlace) {
  host->FailCall(Op::SyncDirectory, 1, EIO);
  EXPECT_EQ(Save("FONT.KDF", NewFont()), kDosWriteFault);
  EXPECT_EQ(host->Contents("font.kdf"), NewFont());
  EXPECT_EQ(host->Names("").size(), 5u);
}

TEST_F(DosFilesTest, WriteAfterAFailedWriteAndTheCloseBothFail) {
  int handle = -1;
  ASSERT_EQ(drive->Create("FONT.KDF", handle), kDosOk);
  host->FailCall(Op::Write, 1, ENOSPC);
  const uint8_t byte = 1;
  EXPECT_EQ(drive->Write(handle, &byte, 1), kDosWriteFault);
  EXPECT_EQ(drive->Write(handle, &byte, 1), kDosWriteFault);
  EXPECT_EQ(drive->Close(handle), kDosWriteFault);
  EXPECT_EQ(host->Contents("font.kdf"), std::string(kRecord, 'o'));
}

TEST_F(DosFilesTest, HandlesAreCheckedAndUnclosedCreatesAreDiscarded) {
  int reading = -1;
  int writing = -1;
  ASSERT_EQ(drive->OpenRead("SHORT.KDF", reading), kDosOk);
  ASSERT_EQ(drive->Create("FONT.KDF", writing), kDosOk);
  EXPECT_NE(reading, writing);
  uint8_t buffer[4];
  std::size_t got = 0;
  EXPECT_EQ(drive->Write(reading, buffer, 4), kDosAccessDenied);
  EXPECT_EQ(drive->Read(writing, buffer, 4, got), kDosAccessDenied);
  EXPECT_EQ(drive->Read(999, buffer, 4, got), kDosInvalidHandle);
  EXPECT_EQ(drive->Close(reading), kDosOk);
  EXPECT_EQ(drive->Close(reading), kDosInvalidHandle);
  EXPECT_EQ(drive->Write(writing, buffer, 4), kDosOk);
  // The file being written has no name yet; only its descriptor is open.
  EXPECT_EQ(host->Names("").size(), 5u);
  EXPECT_EQ(host->OpenDescriptors(), 1u);
  drive.reset();  // the program ended without closing it
  EXPECT_EQ(host->Names("").size(), 5u);
  EXPECT_EQ(host->Contents("font.kdf"), std::string(kRecord, 'o'));
  EXPECT_EQ(host->OpenDescriptors(), 0u);
}

}  // namespace
}  // namespace pc
