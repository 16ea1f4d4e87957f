// A glyph as rows of dots from the top, the layout of PSF, BDF and .hex, against the band layout
// of the font file: as 16 numbers with bit 23 the leftmost column, or as 3 bytes a row with the
// high bit leftmost.
#pragma once

#include <array>
#include <cstdint>

#include "font/glyph.h"

namespace fenro {

inline constexpr int kRowBytes = kGlyphColumns / 8;
inline constexpr uint32_t kLeftmostColumnBit = 1u << (kGlyphColumns - 1);
using RowBits = std::array<uint32_t, kGlyphRows>;
using GlyphRows = std::array<uint8_t, kGlyphRows * kRowBytes>;

RowBits RowBitsOfGlyph(const Glyph& glyph);
// Sets the dots of rows in glyph; dots already set stay set.
void AddRowBits(const RowBits& rows, Glyph& glyph);
GlyphRows RowsOfGlyph(const Glyph& glyph);

}  // namespace fenro
