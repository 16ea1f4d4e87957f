// The bitmap strike of an OpenType bitmap font: EBDT holds the glyphs' images, EBLC where each
// lies and how it sits on the baseline.
#pragma once

#include <cstdint>
#include <vector>

#include "font/sfnt_tables.h"

namespace fenro {

struct StrikeTables {
  std::vector<uint8_t> ebdt;
  std::vector<uint8_t> eblc;
};

// One image for each glyph, glyph 0 first: its rows from the top of the layout's cell, each row's
// leftmost dot in bit cell.width - 1. The images are written in whichever of two forms makes the
// smaller tables: the whole cell of every glyph, with one set of metrics for all (index format
// 2, image format 5), or each glyph cut to its ink with metrics of its own (index format 3, or 1
// for large fonts, image format 2), where a glyph without ink takes its metrics alone.
StrikeTables WriteStrike(const std::vector<std::vector<uint32_t>>& images,
                         const SfntLayout& layout);

}  // namespace fenro
