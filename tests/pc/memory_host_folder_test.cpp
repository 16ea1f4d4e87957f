#include "pc/memory_host_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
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
  EXPECT_EQ(copy->ListDirectory("", entries), EIO);

  copy->AddFile("fonts/A.KDF", "changed");
  copy->Remove("LINK.KDF");
  EXPECT_EQ(folder.Contents("fonts/A.KDF"), "aaa");
  EXPECT_TRUE(folder.Exists("LINK.KDF"));
  EXPECT_EQ(folder.ListDirectory("", entries), EIO);
  EXPECT_EQ(folder.Close(fd), 0);
}

}  // namespace
}  // namespace pc
