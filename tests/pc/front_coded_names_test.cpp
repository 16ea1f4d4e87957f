// Sorted names kept as shared starts and rests.
#include "pc/front_coded_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc {
namespace {

TEST(FrontCodedNamesTest, GivesBackEveryNameInOrderAndFromAnywhere) {
  std::vector<std::string> names = {"", "A", "A", "AB", "ABC", "B"};
  for (int i = 0; i < 100; ++i) names.push_back("long font name " + std::to_string(1000 + i));
  names.push_back(std::string(FrontCodedNames::kMaxName, 'z'));
  FrontCodedNames coded;
  for (const std::string& name : names) ASSERT_TRUE(coded.Append(name));
  coded.ShrinkToFit();
  ASSERT_EQ(coded.Size(), names.size());
  FrontCodedNames::Reader inOrder(&coded);
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(inOrder.Name(i), names[i]) << i;
  // Backwards, and jumping across blocks, each from one reader.
  FrontCodedNames::Reader anywhere(&coded);
  for (std::size_t i = names.size(); i-- > 0;) EXPECT_EQ(anywhere.Name(i), names[i]) << i;
  for (std::size_t i : {50u, 3u, 17u, 16u, 15u, 105u, 0u}) {
    EXPECT_EQ(anywhere.Name(i), names[i]) << i;
  }
}

}  // namespace
}  // namespace pc
