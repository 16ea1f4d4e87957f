// The DOS path of a host entry, as the font named on fenro's command line is typed.
#include <gtest/gtest.h>

#include "dos_drive_test_support.h"

namespace pc {
namespace {

class DosPathOfTest : public MemoryDriveTest {
 protected:
  DosPathOfTest() {
    host->AddDirectory("fonts");
    host->AddDirectory("fonts/Old Ones");
    host->AddDirectory(".hidden");
    host->AddFile(".hidden/a.kdf", "H");
    host->AddFile(".dot.kdf", "D");
    host->AddFile("fonts/plain", "P");
    // Names that clash once upper-cased, and names that are no 8.3 names.
    for (const char* name : {"roman.kdf", "ROMAN.KDF", "Roman.kdf", "Very Long Name.kdf",
                             "Very Long Name 2.kdf", "a.b.c", "Old Ones/x.kdf"}) {
      host->AddFile(std::string("fonts/") + name, name);
    }
  }

  // The DOS path opens the very file named: its bytes are its host name.
  void ExpectOpens(const std::string& dosPath, const std::string& content) {
    int handle = -1;
    ASSERT_EQ(drive->OpenRead(dosPath, handle), kDosOk) << dosPath;
    uint8_t buffer[64];
    std::size_t got = 0;
    ASSERT_EQ(drive->Read(handle, buffer, sizeof buffer, got), kDosOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), content) << dosPath;
    drive->Close(handle);
  }
};

TEST_F(DosPathOfTest, EveryFileGetsTheNameThatOpensIt) {
  for (const char* name : {"roman.kdf", "ROMAN.KDF", "Roman.kdf", "Very Long Name.kdf",
                           "Very Long Name 2.kdf", "a.b.c", "Old Ones/x.kdf"}) {
    std::string dosPath;
    ASSERT_EQ(drive->DosPathOf(std::string("fonts/") + name, dosPath), kDosOk) << name;
    EXPECT_TRUE(dosPath.starts_with("FONTS\\")) << dosPath;
    ExpectOpens(dosPath, name);
  }
  std::string dosPath;
  ASSERT_EQ(drive->DosPathOf("fonts/plain", dosPath), kDosOk);
  EXPECT_EQ(dosPath, "FONTS\\PLAIN");
  ASSERT_EQ(drive->DosPathOf("fonts/Very Long Name.kdf", dosPath), kDosOk);
  EXPECT_EQ(dosPath, "FONTS\\VERYLO~2.KDF");  // the listing's (" 2" sorts before ".")
  EXPECT_EQ(List("FONTS\\VERY*.KDF"), (std::vector<std::string>{"VERYLO~1.KDF", "VERYLO~2.KDF"}));
}

TEST_F(DosPathOfTest, WhatDosCannotReach) {
  struct Case {
    const char* hostPath;
    int code;
    const char* folders;  // what dosPath holds then
  };
  const Case cases[] = {
      {"fonts/new.kdf", kDosFileNotFound, "FONTS\\"},
      {"fonts/Old Ones/new.kdf", kDosFileNotFound, "FONTS\\OLDONES\\"},
      {".dot.kdf", kDosFileNotFound, ""},
      {"new.kdf", kDosFileNotFound, ""},
      {"none/new.kdf", kDosPathNotFound, ""},
      {".hidden/a.kdf", kDosPathNotFound, ""},
      {"fonts/plain/a.kdf", kDosPathNotFound, "FONTS\\"},  // a file is no folder
  };
  for (const Case& c : cases) {
    std::string dosPath = "left over";
    EXPECT_EQ(drive->DosPathOf(c.hostPath, dosPath), c.code) << c.hostPath;
    EXPECT_EQ(dosPath, c.folders) << c.hostPath;
  }
}

}  // namespace
}  // namespace pc
