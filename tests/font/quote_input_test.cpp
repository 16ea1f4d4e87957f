#include "font/quote_input.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace fenro {
namespace {

TEST(QuoteInput, ControlAndInvalidBytesAreEscapedAndTheRestKept) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"font.bdf", "font.bdf"},
      {"caf\xc3\xa9 \xe2\x98\xba \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x98\xba \xf0\x9f\x98\x80"},
      {"a\\x1b", "a\\x1b"},  // already escaped text is left as it is
      {"\x1b]0;INJECTED\x07", "\\x1b]0;INJECTED\\x07"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},
      {"del\x7f", "del\\x7f"},
      {"csi\xc2\x9b"
       "31m",
       "csi\\xc2\\x9b31m"},  // the C1 control CSI, as UTF-8
      {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},
      {"\xff\xfe", "\\xff\\xfe"},
      {"\xc1\x81", "\\xc1\\x81"},                    // "A" overlong
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
      {"cut\xe2\x98", "cut\\xe2\\x98"},              // a character cut short
      {"\x80x", "\\x80x"},                           // a lone continuation byte
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(QuoteInput(text), shown) << text;
    EXPECT_EQ(QuoteInput(shown), shown) << text;
  }
}

TEST(QuoteInput, ALongPieceKeepsItsStartAndEnd) {
  const std::string start(100, 'a');
  const std::string end(100, 'z');
  EXPECT_EQ(QuoteInput(start + end), start + end);  // 200 characters: whole
  EXPECT_EQ(QuoteInput(start + "m" + end), start + "..." + end);
  const std::string huge = "<" + std::string(10 << 20, 'x') + "\x1b>";
  EXPECT_EQ(QuoteInput(huge), "<" + std::string(99, 'x') + "..." + std::string(98, 'x') + "\\x1b>");
  // Characters are counted, not bytes, and none is split.
  std::string smiles;
  for (int i = 0; i < 300; ++i) smiles += "\xe2\x98\xba";
  const std::string shown = QuoteInput(smiles, 10);
  EXPECT_EQ(shown, smiles.substr(0, 15) + "..." + smiles.substr(0, 15));
}

}  // namespace
}  // namespace fenro
