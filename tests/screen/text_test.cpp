/*
 * Checks the byte-level text helpers: upper-casing confined to a-z, blank removal and the 240-byte
 * cut.
 */
#include "screen/text.h"

#include <gtest/gtest.h>

#include <string>

namespace fenro {
namespace {

TEST(TextTest, UpperTextChangesOnlyAToZ) {
  // The characters ` { @ [ directly adjoin the letter ranges in ASCII, so a range bound off by one
  // would change them.
  std::string text = "az AZ `{ @[ 09 \x82\xA0\xE1";
  UpperText(text);
  EXPECT_EQ(text, "AZ AZ `{ @[ 09 \x82\xA0\xE1");
}

TEST(TextTest, StripBlanksKeepsTheOrderAndCutsTo240) {
  std::string text = " a b  c ";
  StripBlanks(text);
  EXPECT_EQ(text, "abc");

  std::string tabs = "a\tb";  // only the blank 20h is removed
  StripBlanks(tabs);
  EXPECT_EQ(tabs, "a\tb");

  std::string longText;
  // 600 bytes hold 300 x; getting 240 back proves blanks go before the cut, since cutting first
  // would leave 120.
  for (int i = 0; i < 300; ++i) longText += "x ";
  StripBlanks(longText);
  EXPECT_EQ(longText, std::string(240, 'x'));
}

TEST(TextTest, StripBlanksUpper) {
  std::string text = " fonts\\ roman.kdf ";
  StripBlanksUpper(text);
  EXPECT_EQ(text, "FONTS\\ROMAN.KDF");
}

TEST(TextTest, CutKeepsAtMostTheLimit) {
  EXPECT_EQ(Cut(std::string(241, 'a')), std::string(240, 'a'));
  EXPECT_EQ(Cut("abc"), "abc");
  EXPECT_EQ(Cut("abcdef", 4), "abcd");
  EXPECT_EQ(UpperChar('q'), 'Q');
  EXPECT_EQ(UpperChar('\x84'), '\x84');
}

}  // namespace
}  // namespace fenro
