// Every format that writes the font model reads it back unchanged, under both code pages.
#include <gtest/gtest.h>

#include "font/bdf.h"
#include "font/hex.h"
#include "font/kdf.h"
#include "font/psf.h"
#include "font/source_font.h"
#include "font_samples.h"

namespace fenro {
namespace {

// EXPECT is used because ASSERT needs a function that returns void. A missing or cropped glyph is
// thus reported by itself, before the caller compares the fonts.
Font Placed(const SourceFont& source, const CodePage& page) {
  const PlacedFont placed = PlaceOnCells(source, page, false);
  EXPECT_EQ(placed.missing, 0);
  EXPECT_EQ(placed.cropped, 0);
  return placed.font;
}

TEST(FontRoundTrip, EachWritableFormatGivesBackTheFont) {
  for (const auto& [name, font] : SampleFonts()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadKdf(WriteKdf(font)).font, font);
    for (const CodePage* page : {&Cp437Page(), &NoCodePage()}) {
      SCOPED_TRACE(page->name);
      // The page that wrote the table must also place the glyphs, because a code is found again by
      // its character.
      EXPECT_EQ(Placed(ReadPsf(WritePsf2(font, page)), *page), font);
      EXPECT_EQ(Placed(ReadBdf(WriteBdf(font, *page, "Fenro")), *page), font);
      EXPECT_EQ(Placed(ReadHex(WriteHex(font, *page)), *page), font);
    }
    // Without a table glyph N is placed at code N, so the names in the page given here play no
    // part.
    EXPECT_EQ(Placed(ReadPsf(WritePsf2(font, nullptr)), Cp437Page()), font);
  }
}

TEST(FontRoundTrip, ACodePageTableNamesTheCodesByTheirPictures) {
  const Font font = RandomFont(3);
  const SourceFont source = ReadPsf(WritePsf2(font, &Cp437Page()));
  ASSERT_TRUE(source.unicode);
  // Fatal, because the lines below index glyphs up to FFh.
  ASSERT_EQ(source.glyphs.size(), 256u);
  EXPECT_EQ(source.glyphs[0x01].characters, std::vector<char32_t>{U'\u263A'});
  EXPECT_EQ(source.glyphs[0x7F].characters, std::vector<char32_t>{U'\u2302'});
  EXPECT_EQ(source.glyphs[0xB0].characters, std::vector<char32_t>{U'\u2591'});
  EXPECT_EQ(source.glyphs[0xFF].characters, std::vector<char32_t>{U'\u00A0'});
}

TEST(FontRoundTrip, KdfIsReadAsGetReadsIt) {
  const Font font = RandomFont(5);
  std::vector<uint8_t> bytes = WriteKdf(font);
  ASSERT_EQ(bytes.size(), 12288u);
  bytes.push_back(0xAA);  // a longer file: the rest is not read
  EXPECT_EQ(ReadKdf(bytes).font, font);
  EXPECT_EQ(ReadKdf(bytes).missing, 0);
  bytes.resize(48 * 10 + 5);  // a shorter one fills the font from the start
  const KdfFont shortFont = ReadKdf(bytes);
  // 485 bytes hold glyphs 0 to 9 whole and bytes 0 to 4 of glyph 10. That partial glyph keeps its
  // bytes, is zero after them and still counts as missing: 256 - 10 = 246.
  EXPECT_EQ(shortFont.missing, 246);
  EXPECT_EQ(shortFont.font[9], font[9]);
  EXPECT_EQ(shortFont.font[10][4], font[10][4]);
  EXPECT_EQ(shortFont.font[10][5], 0);
  EXPECT_EQ(ReadKdf({}).missing, 256);
}

}  // namespace
}  // namespace fenro
