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

// Pages with codes that have no character of their own, made as iconv's look: a DOS page whose
// picture of 14h (the pilcrow) is also a character of its own at F4h, as in CP850, and a page
// with no characters at its control codes, as KOI8-R and the ISO and Windows pages have.
CodePage SharedPilcrowPage() {
  CodePage page = Cp437Page();
  page.name = "shared";
  page.characters[0xF4] = U'\u00B6';
  return page;
}
CodePage NoControlsPage() {
  CodePage page = Cp437Page();
  page.name = "no controls";
  page.oem = false;
  for (int code = 0; code < 0x20; ++code)
    page.characters[static_cast<std::size_t>(code)] = CodePage::kNoCharacter;
  page.characters[0x7F] = CodePage::kNoCharacter;
  return page;
}

// PSF and BDF hold each glyph at its place: a code with no character, or one whose character
// another code stands for, comes back with its own glyph, and no glyph of the source is left on
// no code.
TEST(FontRoundTrip, PsfAndBdfKeepTheGlyphsOfCodesWithoutACharacterOfTheirOwn) {
  const Font font = RandomFont(11);
  for (const CodePage& page : {SharedPilcrowPage(), NoControlsPage()}) {
    SCOPED_TRACE(page.name);
    for (const SourceFont& source :
         {ReadPsf(WritePsf2(font, &page)), ReadBdf(WriteBdf(font, page, "Fenro"))}) {
      const PlacedFont placed = PlaceOnCells(source, page, false);
      EXPECT_EQ(placed.font, font);
      EXPECT_EQ(placed.missing + placed.uncharted + placed.unplaced, 0);
    }
  }
}

// A .hex names glyphs by character alone: the codes without one come back blank, and a code
// whose character another code stands for comes back with that code's glyph.
TEST(FontRoundTrip, HexGivesBackOnlyTheCodesOfTheirOwnCharacter) {
  const Font font = RandomFont(12);
  const PlacedFont shared =
      PlaceOnCells(ReadHex(WriteHex(font, SharedPilcrowPage())), SharedPilcrowPage(), false);
  EXPECT_EQ(shared.font[0x14], font[0xF4]);
  EXPECT_EQ(shared.font[0x15], font[0x15]);
  const PlacedFont controls =
      PlaceOnCells(ReadHex(WriteHex(font, NoControlsPage())), NoControlsPage(), false);
  EXPECT_EQ(controls.font[0x01], Glyph{});
  EXPECT_EQ(controls.font[0x20], font[0x20]);
  EXPECT_EQ(controls.uncharted, 33);
}

// A PSF's glyph that names no character stands at its place under any page; a glyph that names
// a character no code has falls on no code, and is counted.
TEST(FontRoundTrip, GlyphsOnNoCodeAreCounted) {
  const Font font = RandomFont(13);
  const CodePage page = NoControlsPage();
  SourceFont source = ReadPsf(WritePsf2(font, &page));
  source.glyphs[0x41].characters = {U'\u4E00'};
  const PlacedFont placed = PlaceOnCells(source, Cp437Page(), false);
  EXPECT_EQ(placed.font[0x01], font[0x01]);  // unnamed, so at its place though CP437 has ☺ there
  EXPECT_EQ(placed.font[0x41], Glyph{});     // no glyph names "A"
  EXPECT_EQ(placed.missing, 1);
  EXPECT_EQ(placed.unplaced, 1);
}

// A font of its own codes in a charset: the glyphs named through the charset's page, each keeping
// its code as its place, come back at the same codes under that page.
TEST(FontRoundTrip, AFontOfItsOwnCodesIsNamedThroughItsCharset) {
  const Font font = RandomFont(14);
  SourceFont own = ReadPsf(WritePsf2(font, nullptr));
  ASSERT_FALSE(own.unicode);
  for (SourceGlyph& glyph : own.glyphs) glyph.position = -1;  // as a BDF or FON has no places
  const SourceFont named = NamedThrough(own, NoControlsPage());
  EXPECT_TRUE(named.unicode);
  EXPECT_TRUE(named.glyphs[0x01].characters.empty());
  EXPECT_EQ(named.glyphs[0x01].position, 0x01);
  EXPECT_EQ(named.glyphs[0x80].characters, std::vector<char32_t>{U'\u00C7'});
  EXPECT_EQ(PlaceOnCells(named, NoControlsPage(), false).font, font);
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
