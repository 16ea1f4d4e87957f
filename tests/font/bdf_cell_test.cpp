// The cell of a BDF font: written at any size on its baseline, and read from the font's advance
// and line.
#include <gtest/gtest.h>

#include <string>

#include "font/bdf.h"
#include "font_samples.h"

namespace fenro {
namespace {

// The descent of a 12-row cell is 2 rows, its eighth of 1.5 rounded up, which leaves 10 above the
// baseline. SWIDTH is in thousandths of the size: 6 / 12 gives 500. The dots at (1, 1) and (12, 6)
// mark opposite corners, so a shift or cut at either edge shows on reading back.
TEST(BdfCell, AWrittenCellKeepsAnEighthBelowTheBaselineAndReadsBack) {
  Font font{};
  SetGlyphDot(font['A'], 1, 1, true);
  SetGlyphDot(font['A'], 12, 6, true);
  const std::string bdf = WriteBdf(font, Cp437Page(), "Small", CellSize{6, 12});
  for (const char* line :
       {"FONT -Fenro-Small-Medium-R-Normal--12-120-72-72-C-60-ISO10646-1\n",
        "FONTBOUNDINGBOX 6 12 0 -2\n", "FONT_ASCENT 10\nFONT_DESCENT 2\n",
        "STARTCHAR uni0041\nENCODING 65\nSWIDTH 500 0\nDWIDTH 6 0\nBBX 6 12 0 -2\nBITMAP\n80\n"}) {
    EXPECT_NE(bdf.find(line), std::string::npos) << line;
  }
  const SourceFont read = ReadBdf(bdf);
  EXPECT_EQ(read.cell, (CellSize{6, 12}));
  EXPECT_EQ(PlaceOnCells(read, Cp437Page(), false).font, font);
}

// The bounding box of 9 x 15 is larger than the cell on purpose: the width must come from the
// advance of 7 and the height from 11 + 2 = 13.
TEST(BdfCell, AsciiFontsNameUnicodeAndTheCellIsTheWidestAdvanceByTheLine) {
  const std::string bdf =
      "STARTFONT 2.1\nFONTBOUNDINGBOX 9 15 -1 -4\nSTARTPROPERTIES 4\n"
      "CHARSET_REGISTRY \"ISO646.1991\"\nCHARSET_ENCODING \"IRV\"\nFONT_ASCENT 11\n"
      "FONT_DESCENT 2\nENDPROPERTIES\nCHARS 1\nSTARTCHAR one\nENCODING 1\nDWIDTH 7 0\n"
      "BBX 1 1 0 0\nBITMAP\n80\nENDCHAR\nENDFONT\n";
  const SourceFont read = ReadBdf(bdf);
  EXPECT_TRUE(read.unicode);
  EXPECT_EQ(read.cell, (CellSize{7, 13}));
}

}  // namespace
}  // namespace fenro
