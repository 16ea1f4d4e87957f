/*
 * Checks the hex font format, where a line holds a code point, a colon and the digits of 16 rows.
 * ReadHex turns text into a source font that PlaceOnCells fits to the cell, WriteHex goes the
 * other way, and faulty lines must raise a FormatError with the exact message.
 */
#include "font/hex.h"

#include <gtest/gtest.h>

#include <string>

namespace fenro {
namespace {

std::string ReadError(const std::string& text) {
  try {
    ReadHex(text);
  } catch (const FormatError& error) {
    return error.what();
  }
  return "";
}

TEST(Hex, NarrowAndWideGlyphsSitTopLeftOnTheCell) {
  // 32 digits make one byte a row, so 81 is the bottom row with dots 1 and 8. The next glyph has
  // four digits a row, and 8001 sets dots 1 and 16.
  const std::string eight = "0041:" + std::string(30, '0') + "81\n";        // 8 x 16
  const std::string sixteen = "263a:8001" + std::string(60, '0') + "\r\n";  // 16 x 16
  // The blank line, the lower-case digits and the CR LF ending must all be accepted.
  const PlacedFont placed = PlaceOnCells(ReadHex(eight + "\n" + sixteen), Cp437Page(), false);
  EXPECT_EQ(placed.missing, 254);
  EXPECT_TRUE(GlyphDot(placed.font['A'], 16, 1));
  EXPECT_TRUE(GlyphDot(placed.font['A'], 16, 8));
  EXPECT_FALSE(GlyphDot(placed.font['A'], 16, 9));
  EXPECT_TRUE(GlyphDot(placed.font[1], 1, 1));
  EXPECT_TRUE(GlyphDot(placed.font[1], 1, 16));
  // 128 digits are 8 a row, or 32 columns, more than the cell's 24.
  const std::string wide = "0041:" + std::string(128, 'F') + "\n";  // 32 x 16
  EXPECT_THROW(PlaceOnCells(ReadHex(wide), Cp437Page(), false), SizeError);
}

TEST(Hex, WritesOneLineACodeInCodePointOrder) {
  Font font{};
  SetGlyphDot(font[1], 1, 1, true);
  const std::string text = WriteHex(font, Cp437Page());
  // A line is 5 characters of code point and colon, 16 rows of 6 digits and the line break: 5 + 96
  // + 1 = 102.
  EXPECT_EQ(text.substr(0, 102), "0000:" + std::string(96, '0') + "\n");
  EXPECT_NE(text.find("\n263A:80" + std::string(94, '0') + "\n"), std::string::npos);
  EXPECT_EQ(text.size(), 102u * 256);  // every code point of the table has 4 digits
  EXPECT_EQ(WriteHex(font, NoCodePage()).substr(102, 5), "0001:");
}

// The valid first line shows that errors carry the real line number. 110000 is one past the last
// Unicode code point, and the bad pair "0g" follows 5 + 30 characters, hence column 36.
TEST(Hex, BadLinesNameTheLine) {
  const std::string good = "0020:" + std::string(32, '0') + "\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {good + "0021" + std::string(32, '0'), "line 2: no ':' after the code point"},
      {good + "XY:" + std::string(32, '0'), "line 2: 'XY' is not a code point"},
      {good + "110000:" + std::string(32, '0'), "line 2: '110000' is not a code point"},
      {good + "0021:" + std::string(31, '0'),
       "line 2: 31 digits do not make 16 rows of whole bytes (32, 64, 96 ... digits)"},
      {good + "0021:" + std::string(30, '0') + "0g", "line 2: '0g' at column 36 is not hex"},
      {"0021:", "line 1: 0 digits do not make 16 rows of whole bytes (32, 64, 96 ... digits)"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(ReadError(text), message);
}

}  // namespace
}  // namespace fenro
