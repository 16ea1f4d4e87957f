// The cell of a written font when it is smaller than the 24 x 16 glyph: its top-left width x
// height dots, the rest of the glyph left out. Formats that carry a size (PSF, BDF, .hex, the
// sfnt fonts) write this cell; a font file always holds the whole glyph.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font/glyph.h"

namespace fenro {

struct CellSize {
  int width = kGlyphColumns;  // 1 .. 24
  int height = kGlyphRows;    // 1 .. 16
  bool operator==(const CellSize&) const = default;
};

inline constexpr CellSize kWholeCell{};

// "8 x 16".
std::string CellSizeText(CellSize cell);

// The glyph's rows 1 .. cell.height, cell.width dots each, as numbers whose bit width - 1 is the
// leftmost column.
std::vector<uint32_t> CellRowBits(const Glyph& glyph, CellSize cell);
// The same rows as bytes, (width + 7) / 8 a row, high bit leftmost, padding bits clear.
std::vector<uint8_t> CellRowBytes(const Glyph& glyph, CellSize cell);

// Whether any dot lies right of or below the cell; CropToCell clears those dots.
bool HasDotsOutside(const Glyph& glyph, CellSize cell);
void CropToCell(Glyph& glyph, CellSize cell);

}  // namespace fenro
