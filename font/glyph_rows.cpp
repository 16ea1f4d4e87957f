#include "font/glyph_rows.h"

namespace fenro {

RowBits RowBitsOfGlyph(const Glyph& glyph) {
  RowBits rows{};
  for (int row = 1; row <= kGlyphRows; ++row) {
    const uint8_t* band = &glyph[static_cast<std::size_t>(DotByte(row, 1))];
    const uint8_t mask = DotMask(row);
    uint32_t bits = 0;
    for (int column = 0; column < kGlyphColumns; ++column) {
      bits = bits << 1 | ((band[column] & mask) != 0);
    }
    rows[static_cast<std::size_t>(row - 1)] = bits;
  }
  return rows;
}

void AddRowBits(const RowBits& rows, Glyph& glyph) {
  for (int row = 1; row <= kGlyphRows; ++row) {
    const uint32_t bits = rows[static_cast<std::size_t>(row - 1)];
    if (bits == 0) continue;
    uint8_t* band = &glyph[static_cast<std::size_t>(DotByte(row, 1))];
    const uint8_t mask = DotMask(row);
    for (int column = 0; column < kGlyphColumns; ++column) {
      if (bits & (kLeftmostColumnBit >> column)) band[column] |= mask;
    }
  }
}

GlyphRows RowsOfGlyph(const Glyph& glyph) {
  const RowBits bits = RowBitsOfGlyph(glyph);
  GlyphRows rows{};
  for (std::size_t row = 0; row < bits.size(); ++row) {
    for (int i = 0; i < kRowBytes; ++i) {
      rows[row * kRowBytes + static_cast<std::size_t>(i)] =
          static_cast<uint8_t>(bits[row] >> (8 * (kRowBytes - 1 - i)));
    }
  }
  return rows;
}

}  // namespace fenro
