// The page's wrapper of the conversion: the command line's options one a line, the formats by
// the names' endings, and FreeType built for the page.
#include "host/web/web_convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font/cell_size.h"
#include "font/kdf.h"

namespace host {
namespace {

std::string Text(const std::vector<uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// A font with one glyph is enough here: code page, cell size and output format can each be checked
// in the BDF text that comes back.
TEST(WebConvertTest, OptionsOneALineAsTheCommandLineTakesThem) {
  fenro::Font font{};
  font[0xC1].fill(0xFF);  // dots at KOI8-R's U+0430, in the 8 x 16 cell
  fenro::CropToCell(font[0xC1], fenro::CellSize{8, 16});
  const std::vector<uint8_t> kdf = fenro::WriteKdf(font);
  const Conversion bdf = WebConvert(kdf, "cyr.kdf", "cyr.bdf", "--codepage\nkoi8-r\n--size\n8x16");
  ASSERT_EQ(bdf.status, 0) << bdf.error;
  // The space after 16 ends the number, so a height such as 160 would not match.
  EXPECT_NE(Text(bdf.bytes).find("FONTBOUNDINGBOX 8 16 "), std::string::npos);
  // BDF writes the code point in decimal: 0x430 is 4 * 256 + 3 * 16 = 1072.
  EXPECT_NE(Text(bdf.bytes).find("ENCODING 1072\n"), std::string::npos);  // U+0430
  // The font and names are those that just converted, so only the options can cause a refusal. In
  // 30x16 the width alone is out of range, as 16 is still allowed.
  const struct {
    const char* options;
    const char* error;
  } refusals[] = {
      {"--codepage\nUTF-8",
       "option --codepage takes a code page of one byte a character; UTF-8 "
       "is not one"},
      {"--size", "option --size needs a value"},
      {"--size\n30x16",
       "option --size takes WIDTHxHEIGHT, 1-24 x 1-16 dots, such as 8x16, not "
       "'30x16'"},
      {"--bogus", "unknown option '--bogus'"},
  };
  for (const auto& each : refusals) {
    const Conversion refused = WebConvert(kdf, "cyr.kdf", "cyr.bdf", each.options);
    EXPECT_EQ(refused.status, kConvertBadInput) << each.options;
    EXPECT_EQ(refused.error, each.error);
  }
}

TEST(WebConvertTest, TrueTypeAndOpenTypeBitmapsReadBackThroughThePagesFreeType) {
  fenro::Font font{};
  // Codes 41h to 5Ah are the 26 capitals A to Z; the other glyphs stay blank from the font's value
  // initialization.
  for (int code = 0x41; code <= 0x5A; ++code) font[static_cast<std::size_t>(code)].fill(0xC0);
  const std::vector<uint8_t> kdf = fenro::WriteKdf(font);
  for (const char* format : {"ttf", "otb"}) {
    const Conversion written = WebConvert(kdf, "a.kdf", std::string("a.") + format, "");
    ASSERT_EQ(written.status, 0) << written.error;
    const Conversion back = WebConvert(written.bytes, std::string("a.") + format, "a.kdf", "");
    ASSERT_EQ(back.status, 0) << format << ": " << back.error;
    // Comparing whole files also catches dots that turn up in glyphs left blank.
    EXPECT_EQ(back.bytes, kdf) << format;
  }
}

}  // namespace
}  // namespace host
