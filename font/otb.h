// OpenType bitmap out (.otb): one strike of the cell in EBLC/EBDT, every glyph the full cell,
// one bit a dot, with no outlines (empty glyf and loca), as X's fonttosfnt writes them. The em
// and the metrics are those of the TrueType font, the strike's size the cell's height.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "font/cell_size.h"
#include "font/code_page.h"
#include "font/glyph.h"

namespace fenro {

std::vector<uint8_t> WriteOtb(const Font& font, const CodePage& page, std::string_view family,
                              CellSize cell = kWholeCell);

}  // namespace fenro
