// GNU Unifont's .hex: one line a glyph, "XXXX:" and the rows of 16 dots' height in hex digits,
// 2, 4, 6 ... digits a row (8, 16, 24 ... dots wide).
#pragma once

#include <string>
#include <string_view>

#include "font/code_page.h"
#include "font/glyph.h"
#include "font/source_font.h"

namespace fenro {

// Each glyph names its code point and sits top-left on the cell. Empty lines are skipped. Throws
// FormatError naming the line.
SourceFont ReadHex(std::string_view text);

// The codes, 96 digits each, in the order of their code points: the code page's characters, or
// the codes themselves under "none". A code the page gives no character, or whose character
// another code stands for, has no line.
std::string WriteHex(const Font& font, const CodePage& page);

}  // namespace fenro
