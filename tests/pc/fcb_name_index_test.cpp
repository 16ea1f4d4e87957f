// The hash index of a folder's DOS names.
#include "pc/fcb_name_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc {
namespace {

TEST(FcbNameIndexTest, FindsEveryNameAddedAndRefusesASecondCopy) {
  std::vector<FcbName> names;
  for (int i = 0; i < 3000; ++i) names.push_back(ToFcbName("F" + std::to_string(i) + ".KDF"));
  names.push_back(ToFcbName("F7.KDF"));  // a copy of position 7
  int asked = 0;
  const FcbNameIndex::FcbAt fcbAt = [&](uint32_t at) {
    ++asked;
    return names[at];
  };
  FcbNameIndex index;
  ASSERT_TRUE(index.Reset(names.size()));
  for (uint32_t i = 0; i < 3000; ++i) EXPECT_TRUE(index.Insert(names[i], i, fcbAt)) << i;
  // The tags spare nearly every look at another name while the names differ.
  EXPECT_LT(asked, 300);
  EXPECT_FALSE(index.Insert(names[3000], 3000, fcbAt));
  for (uint32_t i = 0; i < 3000; ++i) EXPECT_EQ(index.Find(names[i], fcbAt), i);
  EXPECT_EQ(index.Find(ToFcbName("F7.KD"), fcbAt), FcbNameIndex::kNone);
  EXPECT_EQ(index.Find(ToFcbName("F3000.KDF"), fcbAt), FcbNameIndex::kNone);
}

TEST(FcbNameIndexTest, AnEmptyOrNeverSizedIndexFindsNothing) {
  const std::vector<FcbName> names = {ToFcbName("A")};
  const FcbNameIndex::FcbAt fcbAt = [&](uint32_t at) { return names[at]; };
  FcbNameIndex never;
  EXPECT_EQ(never.Find(names[0], fcbAt), FcbNameIndex::kNone);
  FcbNameIndex empty;
  ASSERT_TRUE(empty.Reset(0));
  EXPECT_EQ(empty.Find(names[0], fcbAt), FcbNameIndex::kNone);
  EXPECT_FALSE(empty.Reset(FcbNameIndex::kMaxNames + 1));
}

}  // namespace
}  // namespace pc
