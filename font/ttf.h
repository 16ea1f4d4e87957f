// TrueType out: each glyph's dots as outlines, a rectangle for each run of dots that repeats
// down the rows, every edge on the dot grid. The em is the cell's height, so at that many pixels
// (16 for the whole cell) a monochrome render draws one dot a pixel, exactly the font's dots;
// the advance is the cell's width, the baseline the written BDF's.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "font/cell_size.h"
#include "font/code_page.h"
#include "font/glyph.h"

namespace fenro {

// The code page's characters map to their codes' glyphs (cmap formats 4 and 12); the family
// names the font.
std::vector<uint8_t> WriteTtf(const Font& font, const CodePage& page, std::string_view family,
                              CellSize cell = kWholeCell);

}  // namespace fenro
