#include "font/glyph_rows.h"

namespace fenro {

GlyphRows RowsOfGlyph(const Glyph& glyph) {
  GlyphRows rows{};
  for (int row = 1; row <= kGlyphRows; ++row) {
    for (int column = 1; column <= kGlyphColumns; ++column) {
      if (GlyphDot(glyph, row, column)) {
        rows[static_cast<std::size_t>((row - 1) * kRowBytes + (column - 1) / 8)] |=
            static_cast<uint8_t>(0x80 >> ((column - 1) % 8));
      }
    }
  }
  return rows;
}

}  // namespace fenro
