/*
 * Checks the mapping between code page 437 and Unicode in both directions. It is not symmetric:
 * control codes have pictures, but those pictures do not convert back, and UnicodeToCp437 then
 * returns an empty optional.
 */
#include <gtest/gtest.h>

#include "host/terminal/cp437.h"

namespace host {
namespace {

TEST(Cp437, PicturesOfControlCodesAndGraphics) {
  const std::pair<uint8_t, char32_t> cases[] = {
      {0x00, U'\u0000'}, {0x01, U'\u263A'}, {0x1F, U'\u25BC'}, {0x20, U' '},      {0x41, U'A'},
      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0xB0, U'\u2591'}, {0xC3, U'\u251C'}, {0xDB, U'\u2588'},
      {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const auto& [code, picture] : cases) {
    EXPECT_EQ(Cp437ToUnicode(code), picture) << "code " << int(code);
  }
}

TEST(Cp437, EveryTypableCodeComesBackFromItsPicture) {
  // The counter is an int because a uint8_t would wrap from FFh to 0 and never end the loop.
  for (int code = 0x20; code <= 0xFF; ++code) {
    const auto back = UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(code)));
    ASSERT_TRUE(back.has_value()) << "code " << code;
    EXPECT_EQ(*back, code);
  }
}

TEST(Cp437, PicturesOfControlCodesAndForeignCharactersAreNotTyped) {
  for (char32_t ch : {U'\u263A', U'\u25BC', U'\u20AC', U'\u4E2D', U'\U0001F600', U'\u0000'}) {
    EXPECT_FALSE(UnicodeToCp437(ch).has_value()) << "U+" << std::hex << uint32_t(ch);
  }
}

}  // namespace
}  // namespace host
