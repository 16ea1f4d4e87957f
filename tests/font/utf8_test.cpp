/*
 * Checks the UTF-8 decoder against a table of good and malformed sequences, then the encoder by
 * decoding what it wrote; both are tried on strings and on byte vectors.
 */
#include "font/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace fenro {
namespace {

struct DecodeCase {
  const char* what;
  std::string bytes;
  std::optional<char32_t> code;
  std::size_t length;  // the bytes taken, or skipped when they are no UTF-8
};

// A byte that can lead no sequence, such as C1 or F5, is skipped alone, but a complete sequence
// with a forbidden value is skipped whole: E0 80 AF takes three. One cut short takes only the
// bytes present, so the x after E2 98 stays for the next call.
TEST(Utf8, DecodesStrictUtf8AndSaysWhatToSkipOfTheRest) {
  const DecodeCase cases[] = {
      {"ASCII", "A", U'A', 1},
      {"the last of two bytes", "\xdf\xbf", 0x7FF, 2},
      {"the first of three", "\xe0\xa0\x80", 0x800, 3},
      {"the last of the BMP", "\xef\xbf\xbf", 0xFFFF, 3},
      {"the first of four", "\xf0\x90\x80\x80", 0x10000, 4},
      {"the last code point", "\xf4\x8f\xbf\xbf", 0x10FFFF, 4},
      {"an overlong A", "\xc1\x81", std::nullopt, 1},
      {"an overlong slash in three", "\xe0\x80\xaf", std::nullopt, 3},
      {"an overlong in four", "\xf0\x80\x80\x80", std::nullopt, 4},
      {"a surrogate", "\xed\xa0\x80", std::nullopt, 3},
      {"past U+10FFFF", "\xf4\x90\x80\x80", std::nullopt, 4},
      {"a lead past F4", "\xf5\x80\x80\x80", std::nullopt, 1},
      {"a lone continuation byte", "\x80", std::nullopt, 1},
      {"cut short at the end", "\xe2\x98", std::nullopt, 2},
      {"cut short by a character", "\xe2\x98x", std::nullopt, 2},
  };
  for (const DecodeCase& c : cases) {
    const Utf8Character ch = DecodeUtf8(c.bytes, 0);
    EXPECT_EQ(ch.code, c.code) << c.what;
    EXPECT_EQ(ch.length, c.length) << c.what;
    const std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(DecodeUtf8(bytes, 0).code, c.code) << c.what;
  }
}

TEST(Utf8, WritesEveryLengthAsItReadsBack) {
  // The first and last code of each length, one byte to four, so a limit off by one shows.
  for (const char32_t code :
       {U'\0', U'\x7f', U'\x80', U'\u07ff', U'\u0800', U'\uffff', U'\U00010000', U'\U0010ffff'}) {
    // The x puts the character at offset 1: U+0800 makes the text four bytes, three of them its
    // own.
    std::string text = "x";
    AppendUtf8(text, code);
    std::vector<uint8_t> bytes;
    AppendUtf8(bytes, code);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text.substr(1));
    // The length comes from the lead byte alone, cast because a plain char may be negative.
    EXPECT_EQ(Utf8Length(static_cast<unsigned char>(text[1])), text.size() - 1);
    const Utf8Character ch = DecodeUtf8(text, 1);
    EXPECT_EQ(ch.code, code);
    EXPECT_EQ(ch.length, text.size() - 1);
  }
}

}  // namespace
}  // namespace fenro
