// The glyph and font data model: a glyph is 24 columns x 16 rows of dots in 48 bytes, two
// interleaved bands of 8 rows; a font is 256 glyphs, byte for byte a font file.
#pragma once

#include <array>
#include <cstdint>

namespace fenro {

inline constexpr int kGlyphBytes = 48;
inline constexpr int kGlyphColumns = 24;
inline constexpr int kGlyphRows = 16;
inline constexpr int kFontGlyphs = 256;

// Bytes 0..23 (band 0) hold the odd rows, 24..47 (band 1) the even rows; column c is byte c - 1
// of each band; bit 7 is the band's topmost row.
using Glyph = std::array<uint8_t, kGlyphBytes>;
// The glyph of code n at byte 48 x n.
using Font = std::array<Glyph, kFontGlyphs>;
static_assert(sizeof(Font) == 12288, "a font is exactly the 12288 bytes of its file");

extern Font TheFont;         // the font being edited
extern Glyph WorkGlyph;      // the glyph under edit
extern uint8_t CurrentCode;  // its character code

}  // namespace fenro
