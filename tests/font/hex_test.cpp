#include "font/hex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "font_samples.h"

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
  const std::string eight = "0041:" + std::string(30, '0') + "81\n";        // 8 x 16
  const std::string sixteen = "263a:8001" + std::string(60, '0') + "\r\n";  // 16 x 16
  const PlacedFont placed = PlaceOnCells(ReadHex(eight + "\n" + sixteen), Cp437Page(), false);
  EXPECT_EQ(placed.missing, 254);
  EXPECT_TRUE(GlyphDot(placed.font['A'], 16, 1));
  EXPECT_TRUE(GlyphDot(placed.font['A'], 16, 8));
  EXPECT_FALSE(GlyphDot(placed.font['A'], 16, 9));
  EXPECT_TRUE(GlyphDot(placed.font[1], 1, 1));
  EXPECT_TRUE(GlyphDot(placed.font[1], 1, 16));
  const std::string wide = "0041:" + std::string(128, 'F') + "\n";  // 32 x 16
  EXPECT_THROW(PlaceOnCells(ReadHex(wide), Cp437Page(), false), SizeError);
}

TEST(Hex, WritesOneLineACodeInCodePointOrder) {
  Font font{};
  SetGlyphDot(font[1], 1, 1, true);
  const std::string text = WriteHex(font, Cp437Page());
  EXPECT_EQ(text.substr(0, 102), "0000:" + std::string(96, '0') + "\n");
  EXPECT_NE(text.find("\n263A:80" + std::string(94, '0') + "\n"), std::string::npos);
  EXPECT_EQ(text.size(), 102u * 256);  // every code point of the table has 4 digits
  EXPECT_EQ(WriteHex(font, NoCodePage()).substr(102, 5), "0001:");
}

// Every line, not only the first: "XXXX:" and 96 digits, the code points rising from line to
// line, one line for each code's character.
TEST(Hex, EveryLineIsInIncreasingCodePointOrder) {
  for (const CodePage& page : {Cp437Page(), NoCodePage()}) {
    const std::string text = WriteHex(RandomFont(2), page);
    std::vector<unsigned> points;
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = text.find('\n', at);
      ASSERT_NE(end, std::string::npos);
      const std::string line = text.substr(at, end - at);
      ASSERT_EQ(line.size(), 5u + 96u) << line;
      ASSERT_EQ(line[4], ':') << line;
      ASSERT_EQ(line.find_first_not_of("0123456789ABCDEF:"), std::string::npos) << line;
      points.push_back(static_cast<unsigned>(std::stoul(line.substr(0, 4), nullptr, 16)));
      at = end + 1;
    }
    ASSERT_EQ(points.size(), 256u);
    for (std::size_t i = 1; i < points.size(); ++i) {
      EXPECT_LT(points[i - 1], points[i]) << "line " << i + 1;
    }
    std::vector<unsigned> expected;
    for (int code = 0; code < 256; ++code) {
      expected.push_back(static_cast<unsigned>(*page.CharacterOf(static_cast<uint8_t>(code))));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(points, expected);
  }
}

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
      {"\x1b[2J:" + std::string(32, '0'), "line 1: '\\x1b[2J' is not a code point"},
      {"0021:" + std::string(30, '0') + "\x07\x07", "line 1: '\\x07\\x07' at column 36 is not hex"},
      {"0021:" + std::string(16 * 2 * 65, '0'),
       "line 1: 520 dots wide, larger than 512 x 512 dots, the most a glyph may be"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(ReadError(text), message);
  std::string many;
  for (int i = 0; i <= (1 << 18); ++i) many += "20:" + std::string(32, '0') + "\n";
  EXPECT_EQ(ReadError(many), "line 262145: more than 262144 glyphs, the most a font may have");
}

}  // namespace
}  // namespace fenro
