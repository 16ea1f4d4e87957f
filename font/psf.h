// The Linux console's PC Screen Font. Read: PSF1 (8 dots wide, 256 or 512 glyphs) and PSF2, each
// with or without its Unicode table. Written: PSF2 of 256 glyphs of the cell (24 x 16 dots, 48
// bytes each, unless smaller), whatever the width: PSF1 holds only 8-dot glyphs.
// Gzip compression is the caller's business; these work on the plain bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "font/cell_size.h"
#include "font/code_page.h"
#include "font/glyph.h"
#include "font/source_font.h"

namespace fenro {

// Glyph i at its place in the file, top-left on the cell, with i as its position. With a Unicode
// table (PSF1 mode 02h or 04h, the latter with sequences) each glyph names the characters the
// table gives it (sequences are left out); without one, glyph i names code i. Throws FormatError
// naming the offset, also for a PSF1 mode above 05h, a PSF2 of no glyphs, a table that is not
// strict UTF-8 (or holds surrogates), and a font past the caps of font/input_limits.h.
SourceFont ReadPsf(const std::vector<uint8_t>& bytes);

// With a code page (table not null), a Unicode table gives each code its character; a code the
// page gives no character, or whose character another code stands for, gets an empty entry, and
// its glyph comes back by its position.
// Each glyph is cut to the cell.
std::vector<uint8_t> WritePsf2(const Font& font, const CodePage* table, CellSize cell = kWholeCell);

}  // namespace fenro
