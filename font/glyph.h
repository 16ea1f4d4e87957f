// The glyph and font data model: a glyph is 24 columns x 16 rows of dots in 48 bytes, two
// interleaved bands of 8 rows; a font is 256 glyphs, byte for byte a font file. The editor, the
// font file, the preview and the converters to other formats all share this one layout.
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

// Where dot (row, column) lives, rows 1..16 from the top and columns 1..24 from the left: odd
// rows in band 0 (bytes 0..23), even rows in band 1 (bytes 24..47), column c at byte c - 1 of its
// band, bit 7 the band's topmost row.
inline constexpr int DotByte(int row, int column) {
  return (column - 1) + kGlyphColumns * ((row - 1) % 2);
}
inline constexpr uint8_t DotMask(int row) {
  return static_cast<uint8_t>(0x80 >> ((row - 1) / 2));
}

inline bool GlyphDot(const Glyph& glyph, int row, int column) {
  return (glyph[DotByte(row, column)] & DotMask(row)) != 0;
}
inline void SetGlyphDot(Glyph& glyph, int row, int column, bool set) {
  uint8_t& byte = glyph[DotByte(row, column)];
  byte =
      set ? static_cast<uint8_t>(byte | DotMask(row)) : static_cast<uint8_t>(byte & ~DotMask(row));
}

}  // namespace fenro
