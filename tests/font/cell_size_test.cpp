#include "font/cell_size.h"

#include <gtest/gtest.h>

#include <vector>

namespace fenro {
namespace {

TEST(CellSize, RowsAreCutFromTheTopLeftAndPaddedToWholeBytes) {
  Glyph glyph{};
  SetGlyphDot(glyph, 1, 1, true);
  SetGlyphDot(glyph, 2, 10, true);  // the tenth column: the second byte of a 12-dot row
  SetGlyphDot(glyph, 1, 13, true);  // outside a 12-dot cell
  SetGlyphDot(glyph, 11, 1, true);  // below a 10-row cell
  const CellSize cell{12, 10};
  EXPECT_EQ(CellRowBytes(glyph, cell).size(), 20u);
  EXPECT_EQ(CellRowBytes(glyph, cell)[0], 0x80);
  EXPECT_EQ(CellRowBytes(glyph, cell)[1], 0x00);  // column 13 left out, padding clear
  EXPECT_EQ(CellRowBytes(glyph, cell)[3], 0x40);
  EXPECT_EQ(CellRowBits(glyph, cell)[1], 1u << 2);
  EXPECT_TRUE(HasDotsOutside(glyph, cell));
  CropToCell(glyph, cell);
  EXPECT_FALSE(HasDotsOutside(glyph, cell));
  EXPECT_TRUE(GlyphDot(glyph, 2, 10));
  EXPECT_FALSE(GlyphDot(glyph, 1, 13));
  EXPECT_FALSE(GlyphDot(glyph, 11, 1));
}

}  // namespace
}  // namespace fenro
