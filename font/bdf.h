// The X11 Glyph Bitmap Distribution Format, version 2.1.
#pragma once

#include <string>
#include <string_view>

#include "font/cell_size.h"
#include "font/code_page.h"
#include "font/glyph.h"
#include "font/line_source.h"
#include "font/source_font.h"

namespace fenro {

// The baseline of a written font: 14 rows above it, 2 below, as in the common 16-dot fonts.
inline constexpr int kBdfAscent = 14;
inline constexpr int kBdfDescent = kGlyphRows - kBdfAscent;
// For a cell of another height, the same share below the baseline: an eighth, rounded.
inline constexpr int BdfDescent(int height) {
  return (height + 4) / 8;
}

// Each glyph is placed by the font's ascent (FONT_ASCENT, else the top of FONTBOUNDINGBOX): the
// cell's top row is that many rows above the baseline, and the glyph's BBX offsets place it from
// there, so the baselines of all glyphs line up. A font whose CHARSET_REGISTRY is ISO10646 (or
// ISO646.1991-IRV, which is ASCII) names Unicode characters; any other names its own codes, in
// the charset its registry and encoding give. An unencoded glyph (ENCODING -1) names nothing;
// one named "codeXX" as the writer names them holds code XX as its position. The font's cell is
// its widest DWIDTH by FONT_ASCENT + FONT_DESCENT. Throws FormatError naming the line.
SourceFont ReadBdf(std::string_view text);
// The same, a line at a time, keeping only the glyphs keep takes (all of them without it).
SourceFont ReadBdf(LineSource& lines, const GlyphFilter& keep);

// A family name the XLFD can carry: printable ASCII without "-", "?", "*", "," and '"'.
bool IsBdfFamilyName(std::string_view family);

// Every code as a full box of the cell on the baseline above; with a code page the encodings
// are Unicode (ISO10646-1), under "none" the codes themselves (FontSpecific). A code the page
// gives no character, or whose character another code stands for, is kept unencoded
// (ENCODING -1) under the name "codeXX", which gives it back its code. (The second number
// ENCODING may take would hold the code too, but FreeType and bdftopcf read it as the
// encoding, so in a Unicode font it would claim a character.)
std::string WriteBdf(const Font& font, const CodePage& page, std::string_view family,
                     CellSize cell = kWholeCell);

}  // namespace fenro
