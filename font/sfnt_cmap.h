// The cmap table of the sfnt fonts (TrueType, OpenType bitmap), as small as its formats allow.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace fenro {

// The table for characters mapped to glyphs: format 4 for the basic plane, its segments chosen so
// the subtable is the smallest (a run of characters on consecutive glyphs is one segment of
// eight bytes; scattered characters close together share one segment with a glyph array of two
// bytes a character), and format 12 beside it only when a character lies beyond U+FFFE.
std::vector<uint8_t> CmapTable(const std::map<char32_t, uint16_t>& map);

}  // namespace fenro
