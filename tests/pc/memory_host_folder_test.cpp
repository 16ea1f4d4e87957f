#include "support/memory_host_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pc {
namespace {

using Op = MemoryHostFolder::Op;

// A copy starts where the original stands, shares nothing with it afterwards, and keeps the call
// counts, the injected faults and the folder's clock.
TEST(MemoryHostFolderTest, CloneIsTheSameTreeAndNothingShared) {
  MemoryHostFolder folder;
  folder.AddDirectory("fonts");
  folder.AddFile("fonts/A.KDF", "aaa", 0444);
  folder.AddSymlink("LINK.KDF", "fonts/A.KDF");
  int fd = -1;
  ASSERT_EQ(folder.OpenRead("fonts/A.KDF", fd), 0);
  folder.FailCall(Op::List, 1, EIO);

  std::unique_ptr<MemoryHostFolder> copy = folder.Clone();
  EXPECT_EQ(copy->Names(""), folder.Names(""));
  EXPECT_EQ(copy->Contents("LINK.KDF"), "aaa");
  EXPECT_EQ(copy->ModeOf("fonts/A.KDF"), 0444u);
  EXPECT_EQ(copy->Calls(Op::OpenRead), 1);
  EXPECT_EQ(copy->OpenDescriptors(), 0u);
  EXPECT_EQ(copy->NowNs(), folder.NowNs());
  std::vector<HostEntry> entries;
  EXPECT_EQ(ListDirectory(*copy, "", entries), EIO);

  copy->AddFile("fonts/A.KDF", "changed");
  copy->Remove("LINK.KDF");
  EXPECT_EQ(folder.Contents("fonts/A.KDF"), "aaa");
  EXPECT_TRUE(folder.Exists("LINK.KDF"));
  EXPECT_EQ(ListDirectory(folder, "", entries), EIO);
  EXPECT_EQ(folder.Close(fd), 0);
}

// A file with two names is one file in the copy too; files with one name stay apart.
TEST(MemoryHostFolderTest, CloneKeepsAFileWithTwoNamesOneFile) {
  MemoryHostFolder folder;
  folder.AddDirectory("fonts");
  folder.AddFile("A.KDF", "a");
  folder.AddFile("B.KDF", "b");
  folder.AddHardLink("fonts/twin.kdf", "A.KDF");
  std::unique_ptr<MemoryHostFolder> copy = folder.Clone();
  std::vector<std::string> names;
  bool complete = false;
  ASSERT_EQ(copy->FindHardLinks("A.KDF", names, complete, nullptr), 0);
  EXPECT_EQ(names, std::vector<std::string>{"fonts/twin.kdf"});
  ASSERT_EQ(copy->FindHardLinks("B.KDF", names, complete, nullptr), 0);
  EXPECT_TRUE(names.empty());
}

// A file a clone shares is copied when either side writes to it: here the original goes on
// writing a file it has published, and the copy keeps the bytes it was made with.
TEST(MemoryHostFolderTest, CloneKeepsItsBytesWhenTheOriginalWritesOn) {
  MemoryHostFolder folder;
  int fd = -1;
  ASSERT_EQ(folder.CreateTemporary("", 0644, fd), 0);
  const uint8_t first[] = {'a', 'b'};
  const uint8_t more[] = {'c', 'd'};
  ASSERT_EQ(folder.Write(fd, first, sizeof first), 0);
  ASSERT_EQ(folder.Publish(fd, "F.KDF"), 0);

  std::unique_ptr<MemoryHostFolder> copy = folder.Clone();
  EXPECT_EQ(copy->SharedContents("F.KDF"), folder.SharedContents("F.KDF"));
  ASSERT_EQ(folder.Write(fd, more, sizeof more), 0);
  EXPECT_EQ(folder.Contents("F.KDF"), "abcd");
  EXPECT_EQ(copy->Contents("F.KDF"), "ab");
  EXPECT_EQ(folder.Close(fd), 0);
}

// Paths with empty and "." parts, "..", links on the way and more folders than a lookup keeps
// beside it all lead where the same walk by hand would.
TEST(MemoryHostFolderTest, PathsLeadWhereTheirPartsSay) {
  MemoryHostFolder folder;
  std::string deep;
  for (int i = 0; i < 20; ++i) {
    deep = JoinHostPath(deep, "d" + std::to_string(i));
    folder.AddDirectory(deep);
  }
  folder.AddFile(deep + "/F.KDF", "deep");
  folder.AddFile("d0/G.KDF", "g");
  folder.AddSymlink("d0/d1/UP", "d0");
  std::string climb = deep;
  for (int i = 0; i < 19; ++i) climb += "/..";
  struct Case {
    std::string path;
    std::optional<std::string> contents;
  };
  const Case cases[] = {
      {deep + "/F.KDF", "deep"},
      {"./d0//G.KDF", "g"},
      {"d0/./d1/../G.KDF", "g"},
      {climb + "/G.KDF", "g"},
      {deep + "/" + climb + "/G.KDF", std::nullopt},  // climbs above the root
      {"d0/d1/UP/G.KDF", "g"},
      {"d0/G.KDF/x", std::nullopt},
      {"d0/H.KDF", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(folder.Contents(c.path), c.contents) << c.path;
  EXPECT_TRUE(folder.Exists("d0/d1/UP/"));
  folder.AddFile("d0/d1/UP/./H.KDF/", "h");  // the name is the last part, whatever follows it
  EXPECT_EQ(folder.Contents("d0/H.KDF"), "h");
  EXPECT_THROW(folder.AddFile(climb + "/../../x", "x"), std::invalid_argument);
}

}  // namespace
}  // namespace pc
