/*
 * Checks reading BDF text, placing its glyphs on the 24 x 16 cell, and writing BDF back. Most
 * tests start from one small font held as a string, change a single spot in it, and pass the
 * result through ReadBdf and, where positions matter, PlaceOnCells. Malformed text is expected to
 * end in a FormatError, a glyph that does not fit the cell in a SizeError.
 */
#include "font/bdf.h"

#include <gtest/gtest.h>

#include <string>

#include "font_samples.h"

namespace fenro {
namespace {

// An empty result means the text was read without a FormatError; an exception of another type
// passes through and fails the test.
std::string ReadError(const std::string& text) {
  try {
    ReadBdf(text);
  } catch (const FormatError& error) {
    return error.what();
  }
  return "";
}

// A font with an ascent of 12: "A" is a 3 x 2 box whose lowest row lies on the baseline, one
// column in; "g" a 1 x 3 box reaching 2 rows below it.
const std::string kSmallFont =
    "STARTFONT 2.1\n"
    "COMMENT a small font\n"
    "FONT -x-small-medium-r-normal--14-140-75-75-c-80-iso10646-1\n"
    "SIZE 14 75 75\n"
    "FONTBOUNDINGBOX 8 14 0 -2\n"
    "STARTPROPERTIES 3\n"
    "CHARSET_REGISTRY \"ISO10646\"\n"
    "CHARSET_ENCODING \"1\"\n"
    "FONT_ASCENT 12\n"
    "ENDPROPERTIES\n"
    "CHARS 2\n"
    "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 3 2 1 0\nBITMAP\nA0\n60\nENDCHAR\n"
    "STARTCHAR g\r\nENCODING 103\r\nBBX 1 3 0 -2\r\nBITMAP\r\n80\r\n00\r\n80\r\nENDCHAR\r\n"
    "ENDFONT\n";

TEST(Bdf, GlyphsArePlacedByTheFontsAscentSoBaselinesLineUp) {
  // With the ascent of 12, a box's top row is 12 - offset - height + 1: for "A" 12 - 0 - 2 + 1 =
  // 11, for "g" 12 + 2 - 3 + 1 = 12. The bitmap byte A0 sets the first and third dot, which an
  // offset of one column moves to columns 2 and 4.
  const SourceFont source = ReadBdf(kSmallFont);
  EXPECT_TRUE(source.unicode);
  const PlacedFont placed = PlaceOnCells(source, Cp437Page(), false);
  // Two of the page's 256 characters are in the font, so 254 are missing.
  EXPECT_EQ(placed.missing, 254);
  // The baseline lies below row 12: "A"'s rows are 11 and 12, from column 2.
  EXPECT_TRUE(GlyphDot(placed.font['A'], 11, 2));
  EXPECT_TRUE(GlyphDot(placed.font['A'], 11, 4));
  EXPECT_FALSE(GlyphDot(placed.font['A'], 11, 3));
  EXPECT_TRUE(GlyphDot(placed.font['A'], 12, 3));
  EXPECT_TRUE(GlyphDot(placed.font['A'], 12, 4));
  // "g" from row 12 to 14.
  EXPECT_TRUE(GlyphDot(placed.font['g'], 12, 1));
  EXPECT_FALSE(GlyphDot(placed.font['g'], 13, 1));
  EXPECT_TRUE(GlyphDot(placed.font['g'], 14, 1));
}

TEST(Bdf, WithoutAscentTheBoundingBoxTopIsTheCellTop) {
  std::string text = kSmallFont;
  // The 15 characters include the line break. STARTPROPERTIES still announces three properties
  // with two left, so the test also relies on the reader accepting that.
  text.erase(text.find("FONT_ASCENT 12\n"), 15);
  const PlacedFont placed = PlaceOnCells(ReadBdf(text), Cp437Page(), false);
  EXPECT_TRUE(GlyphDot(placed.font['A'], 11, 2));  // 14 + (-2) = 12 rows above the baseline
}

TEST(Bdf, AGlyphBelowTheCellIsASizeErrorNamingItUnlessCropped) {
  std::string text = kSmallFont;
  // Three more rows of ascent move "g" to rows 15 to 17, one past the cell, while "A" still fits
  // in rows 14 and 15.
  text.replace(text.find("FONT_ASCENT 12"), 14, "FONT_ASCENT 15");
  const SourceFont source = ReadBdf(text);
  try {
    PlaceOnCells(source, Cp437Page(), false);
    // Reached only if nothing was thrown; without it the test would pass when the size check is
    // gone.
    FAIL() << "no size error";
  } catch (const SizeError& error) {
    EXPECT_EQ(std::string(error.what()),
              "glyph g (line 21) is 1 x 3 dots at column 1, row 15, beyond the 24 x 16 cell "
              "(--crop cuts it to the cell)");
  }
  const PlacedFont cropped = PlaceOnCells(source, Cp437Page(), true);
  EXPECT_EQ(cropped.cropped, 1);
  EXPECT_TRUE(GlyphDot(cropped.font['g'], 15, 1));  // its third row, below the cell, is gone
  // Row 16 holds the blank middle row of "g", so the dot of the cut row must not turn up here.
  EXPECT_FALSE(GlyphDot(cropped.font['g'], 16, 1));
}

TEST(Bdf, WrittenFontsCarryTheXlfdAndTheFamily) {
  const std::string text = WriteBdf(Font{}, Cp437Page(), "My Font");
  // Without a cell size the full 24 x 16 cell is written: 16 rows, 160 tenths of a point at 72
  // dpi, and an average width of 240 tenths of a dot.
  EXPECT_NE(text.find("FONT -Fenro-My Font-Medium-R-Normal--16-160-72-72-C-240-ISO10646-1\n"),
            std::string::npos);
  EXPECT_NE(text.find("FAMILY_NAME \"My Font\"\n"), std::string::npos);
  EXPECT_NE(text.find("STARTCHAR uni263A\nENCODING 9786\n"), std::string::npos);
  const std::string plain = WriteBdf(Font{}, NoCodePage(), "Fenro");
  EXPECT_NE(plain.find("-FontSpecific-0\n"), std::string::npos);
  EXPECT_NE(plain.find("ENCODING 255\n"), std::string::npos);
  EXPECT_TRUE(IsBdfFamilyName("Fenro Sans 2"));
  // A hyphen separates the fields of the font name, * and ? are wildcards in it, and a quote would
  // end the FAMILY_NAME string early.
  for (const char* bad : {"", "a-b", "a\"b", "a*", "a?", "a,b", "caf\xc3\xa9"}) {
    EXPECT_FALSE(IsBdfFamilyName(bad)) << bad;
  }
}

TEST(Bdf, BrokenInputNamesTheLine) {
  auto with = [](const std::string& from, const std::string& to) {
    std::string text = kSmallFont;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "line 0: not a BDF font (no STARTFONT)"},
      {"STARTFONT 2.1\n", "line 1: the file ends before ENDFONT"},
      {with("BBX 3 2 1 0", "BBX 3 x 1 0"), "line 16: 'x' is not a number"},
      {with("BBX 3 2 1 0", "BBX 3"), "line 16: BBX lacks a number"},
      {with("A0\n60", "A0\nZZ"), "line 19: a BITMAP row that is not hex"},
      {with("A0\n60", "A0\n6"), "line 19: a BITMAP row of 1 bytes expected"},
      {with("60\nENDCHAR", "60\n60\nENDCHAR"), "line 20: ENDCHAR missing"},
      {with("ENCODING 103\r\nBBX 1 3 0 -2\r\nBITMAP", "ENCODING 103\r\nBITMAP"),
       "line 23: BITMAP before BBX"},
      {with("ENDCHAR\r\nENDFONT", "ENDFONT"), "line 28: ENDCHAR missing"},
      {with("BBX 3 2 1 0", "BBX 3 2 1 99999999"), "line 16: a number out of range"},
      {with("BITMAP\nA0\n60\n", ""), "line 17: ENDCHAR before BITMAP"},
      {kSmallFont.substr(0, kSmallFont.size() - 8), "line 28: the file ends before ENDFONT"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(ReadError(text), message);
}

}  // namespace
}  // namespace fenro
