// The page's text screen font for a code page: the glyph of the character each code shows, from
// the glyphs make_text_font.py took from the console fonts.
#pragma once

#include <array>
#include <cstdint>

#include "font/code_page.h"

namespace host {

// A glyph is 16 rows of 8 dots, high bit leftmost; the page draws it in a cell one dot wider, as
// the VGA does, whose ninth column is blank but for the line-drawing codes. The page's script is
// given these at build time.
inline constexpr int kTextGlyphWidth = 8;
inline constexpr int kTextGlyphHeight = 16;
inline constexpr int kTextCellWidth = kTextGlyphWidth + 1;
inline constexpr int kTextCellHeight = kTextGlyphHeight;

// The glyphs of the 256 codes, one after another; a blank for a character the glyphs lack (the
// controls and the invisible format characters).
using TextScreenGlyphs = std::array<uint8_t, 256 * kTextGlyphHeight>;
TextScreenGlyphs TextScreenFont(const fenro::CodePage& page);

}  // namespace host
