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
  FcbNameIndex index;
  index.Reset(names.size());
  for (uint32_t i = 0; i < 3000; ++i) EXPECT_TRUE(index.Insert(names, i)) << i;
  EXPECT_FALSE(index.Insert(names, 3000));
  for (uint32_t i = 0; i < 3000; ++i) EXPECT_EQ(index.Find(names, names[i]), i);
  EXPECT_EQ(index.Find(names, ToFcbName("F7.KD")), FcbNameIndex::kNone);
  EXPECT_EQ(index.Find(names, ToFcbName("F3000.KDF")), FcbNameIndex::kNone);
}

TEST(FcbNameIndexTest, AnEmptyOrNeverSizedIndexFindsNothing) {
  const std::vector<FcbName> names = {ToFcbName("A")};
  FcbNameIndex never;
  EXPECT_EQ(never.Find(names, names[0]), FcbNameIndex::kNone);
  FcbNameIndex empty;
  empty.Reset(0);
  EXPECT_EQ(empty.Find(names, names[0]), FcbNameIndex::kNone);
}

}  // namespace
}  // namespace pc
