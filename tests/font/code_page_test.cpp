#include "font/code_page.h"

#include <gtest/gtest.h>

#include "font/cp437.h"

namespace fenro {
namespace {

TEST(CodePage, EveryCodeComesBackFromItsPictureTheControlRangeIncluded) {
  for (int code = 0; code < 256; ++code) {
    const auto back = Cp437FromUnicode(Cp437ToUnicode(static_cast<uint8_t>(code)));
    ASSERT_TRUE(back.has_value()) << code;
    EXPECT_EQ(*back, code);
  }
  EXPECT_EQ(Cp437FromUnicode(U'\u263A'), 0x01);
  EXPECT_FALSE(Cp437FromUnicode(U'\u20AC').has_value());
  EXPECT_FALSE(Cp437FromUnicode(U'\U0001F600').has_value());
}

TEST(CodePage, NoneNamesEachCodeAsItself) {
  EXPECT_EQ(CharacterOfCode(CodePage::Cp437, 0x7F), U'\u2302');
  EXPECT_EQ(CharacterOfCode(CodePage::Cp437, 0x41), U'A');
  EXPECT_EQ(CharacterOfCode(CodePage::None, 0x7F), U'\u007F');
  EXPECT_EQ(CharacterOfCode(CodePage::None, 0xFF), U'\u00FF');
}

}  // namespace
}  // namespace fenro
