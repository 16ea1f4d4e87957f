#include "font/code_page.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

TEST(CodePage, EveryCodeOfCodePage437ComesBackFromItsPictureTheControlRangeIncluded) {
  const CodePage& page = Cp437Page();
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<uint8_t>(code);
    const auto back = page.CodeOf(*page.CharacterOf(byte));
    ASSERT_TRUE(back.has_value()) << code;
    EXPECT_EQ(*back, code);
    EXPECT_TRUE(page.NamesItsCharacter(byte)) << code;
  }
  EXPECT_EQ(page.CharacterOf(0x7F), U'\u2302');
  EXPECT_EQ(page.CharacterOf(0x41), U'A');
  EXPECT_EQ(page.CodeOf(U'\u263A'), 0x01);
  EXPECT_FALSE(page.CodeOf(U'\u20AC').has_value());
  EXPECT_FALSE(page.CodeOf(U'\U0001F600').has_value());
  EXPECT_TRUE(page.oem);
}

TEST(CodePage, NoneNamesEachCodeAsItself) {
  EXPECT_EQ(NoCodePage().CharacterOf(0x7F), U'\u007F');
  EXPECT_EQ(NoCodePage().CharacterOf(0xFF), U'\u00FF');
  EXPECT_FALSE(NoCodePage().unicode);
}

// A DOS page can hold a control code's picture as a character of its own too (CP850 has the
// pilcrow of 14h at F4h): the character is written under the page's own code, not the picture's.
TEST(CodePage, APictureGivesWayToThePagesOwnCharacter) {
  CodePage page = Cp437Page();
  page.characters[0xF4] = U'\u00B6';
  EXPECT_EQ(page.CodeOf(U'\u00B6'), 0xF4);
  EXPECT_FALSE(page.NamesItsCharacter(0x14));
  EXPECT_TRUE(page.NamesItsCharacter(0xF4));
  page.characters[0x41] = CodePage::kNoCharacter;
  EXPECT_FALSE(page.CharacterOf(0x41).has_value());
  EXPECT_FALSE(page.NamesItsCharacter(0x41));
  EXPECT_FALSE(page.CodeOf(CodePage::kNoCharacter).has_value());
}

}  // namespace
}  // namespace fenro
