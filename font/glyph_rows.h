// A glyph as rows of dots from the top, 3 bytes a row with the high bit leftmost: the layout of
// PSF, BDF and .hex, against the band layout of the font file.
#pragma once

#include <array>
#include <cstdint>

#include "font/glyph.h"

namespace fenro {

inline constexpr int kRowBytes = kGlyphColumns / 8;
using GlyphRows = std::array<uint8_t, kGlyphRows * kRowBytes>;

GlyphRows RowsOfGlyph(const Glyph& glyph);

}  // namespace fenro
