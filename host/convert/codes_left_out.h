// The codes a font loses in the formats that name each glyph by its character alone (.hex,
// TrueType, OpenType bitmap): they have no place for a glyph whose code has no character of its
// own under the code page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font/code_page.h"
#include "font/glyph.h"

namespace host {

// The codes whose glyph such a format cannot give back: a code the page gives no character,
// when its glyph has dots, and a code whose character another code stands for, when its glyph
// is not that code's (the one it comes back with).
std::vector<uint8_t> CodesLeftOut(const fenro::Font& font, const fenro::CodePage& page);

// The codes in runs, as "01h-1Fh 7Fh".
std::string CodesText(const std::vector<uint8_t>& codes);

}  // namespace host
