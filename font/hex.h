// GNU Unifont's .hex: one line a glyph, "XXXX:" and the rows of 16 dots' height in hex digits,
// 2, 4, 6 ... digits a row (8, 16, 24 ... dots wide).
#pragma once

#include <string>
#include <string_view>

#include "font/cell_size.h"
#include "font/code_page.h"
#include "font/glyph.h"
#include "font/line_source.h"
#include "font/source_font.h"

namespace fenro {

// Each glyph names its code point and sits top-left on the cell. Empty lines are skipped. Throws
// FormatError naming the line.
SourceFont ReadHex(std::string_view text);
// The same, a line at a time, keeping only the glyphs keep takes (all of them without it).
SourceFont ReadHex(LineSource& lines, const GlyphFilter& keep);

// All 256 codes in the order of their code points: the code page's characters, or the codes
// themselves under "none". A code the page gives no character, or whose character another code
// stands for, has no line. A .hex glyph is always 16 rows of whole bytes, so the cell's width
// rounds up to 8, 16 or 24 dots (32, 64 or 96 digits) and rows below its height stay blank.
std::string WriteHex(const Font& font, const CodePage& page, CellSize cell = kWholeCell);

}  // namespace fenro
