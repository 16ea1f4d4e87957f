// The page's text screen font for a code page: the glyph of the character each code shows, from
// the glyphs make_text_font.py took from the console fonts.
#pragma once

#include <array>
#include <cstdint>

#include "font/code_page.h"

namespace host {

// 16 rows of 8 dots for each of the 256 codes, high bit leftmost; a blank for a character the
// glyphs lack (the controls and the invisible format characters).
std::array<uint8_t, 256 * 16> TextScreenFont(const fenro::CodePage& page);

}  // namespace host
