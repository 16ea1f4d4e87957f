// Sorting names by their bytes, 8 at a time.
#include "pc/byte_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace pc {
namespace {

std::vector<std::string> Sorted(const std::vector<std::string>& names) {
  const std::vector<std::string_view> views(names.begin(), names.end());
  std::vector<std::string> sorted;
  for (uint32_t at : ByteOrder(views)) sorted.push_back(names[at]);
  return sorted;
}

TEST(ByteOrderTest, OrdersAsStringsCompare) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"only"},
      // One name the start of another, at and around the 8-byte steps.
      {"abcdefgh", "abcdefg", "abcdefghi", "", "a", "abcdefgh\x01", "abcdefghabcdefgh",
       "abcdefghabcdefg"},
      // Bytes above 7Fh sort after ASCII, NUL before everything but the end of a name.
      {"caf\xc3\xa9", "cafe", "caf", std::string("caf\0", 4), "caf\x7f", "CAFE"},
      // A long common start: the names differ only 16 bytes in.
      {"long font name 000002.kdf", "long font name 000010.kdf", "long font name 000001.kdf",
       "long font name 00000.kdf", "long font name 000001.kdx"},
  };
  for (const auto& names : cases) {
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Sorted(names), expected) << (names.empty() ? "" : names.front());
  }
}

TEST(ByteOrderTest, ManyRandomNamesWithSharedStarts) {
  std::mt19937 random(7);
  const std::string starts[] = {"", "x", "long font name ", "long font name 0000", "f000000"};
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) {
    std::string name = starts[random() % 5];
    for (unsigned k = random() % 20; k > 0; --k) name.push_back("ab.~ 0\xc3\x80"[random() % 8]);
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::vector<std::string> shuffled = names;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  EXPECT_EQ(Sorted(shuffled), names);
}

}  // namespace
}  // namespace pc
