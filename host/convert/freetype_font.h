// Fonts FreeType reads that FENRO has no reader of its own for: the X server's PCF, Windows FNT
// and FON, the bitmap strikes of OpenType fonts (.otb), and outline fonts rendered one dot a
// pixel. Gzip compression is the caller's business.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "font/cell_size.h"
#include "font/code_page.h"
#include "font/source_font.h"

namespace host {

// One strike of the font as a SourceFont: with a cell asked for, the strike of that height (of
// that width too where several are), else the largest that fits the 24 x 16 cell (or the
// smallest, when none does); a font without
// strikes is rendered at the asked height or 16 pixels. Glyphs are placed by the font's ascent,
// the cell's top row that many rows above the baseline, as the BDF reader places them; each
// names its Unicode character where the font has a Unicode map, else its code in the font's own
// map. Only the glyphs of the characters the 256 codes stand for under the code page (of the codes
// themselves, for a font without a Unicode map) are drawn; the others keep their characters
// alone. Throws FormatError, also for a damaged font: one whose directory names a table FreeType
// drops, or whose glyphs FreeType cannot draw or draws as nothing while their data is not.
fenro::SourceFont ReadWithFreeType(const std::vector<uint8_t>& bytes,
                                   std::optional<fenro::CellSize> wanted,
                                   const fenro::CodePage& page);

}  // namespace host
