/*
 * Cuts glyphs down to a smaller cell for the font writers and finds or clears the dots beyond it.
 * The work is done on rows from RowBitsOfGlyph, bit 23 leftmost, so a width becomes a shift or a
 * mask. Widths must be 1 to 24 and heights 1 to 16.
 */
#include "font/cell_size.h"

#include "font/glyph_rows.h"

namespace fenro {
namespace {

// The bits of a row (bit 23 the leftmost column) that lie inside a cell of the width.
uint32_t InsideMask(int width) {
  // Width 8 gives FFh shifted up by 16, that is FF0000h.
  return ((1u << width) - 1) << (kGlyphColumns - width);
}

}  // namespace

std::string CellSizeText(CellSize cell) {
  return std::to_string(cell.width) + " x " + std::to_string(cell.height);
}

std::vector<uint32_t> CellRowBits(const Glyph& glyph, CellSize cell) {
  const RowBits rows = RowBitsOfGlyph(glyph);
  std::vector<uint32_t> out(static_cast<std::size_t>(cell.height));
  for (std::size_t y = 0; y < out.size(); ++y) out[y] = rows[y] >> (kGlyphColumns - cell.width);
  return out;
}

std::vector<uint8_t> CellRowBytes(const Glyph& glyph, CellSize cell) {
  const int rowBytes = (cell.width + 7) / 8;
  std::vector<uint8_t> out;
  out.reserve(static_cast<std::size_t>(rowBytes * cell.height));
  for (uint32_t bits : CellRowBits(glyph, cell)) {
    // Moves the padding to the low end: 12 dots in 2 bytes shift left by 4.
    const uint32_t padded = bits << (8 * rowBytes - cell.width);
    for (int i = rowBytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(padded >> (8 * i)));
  }
  return out;
}

bool HasDotsOutside(const Glyph& glyph, CellSize cell) {
  const RowBits rows = RowBitsOfGlyph(glyph);
  for (int y = 0; y < kGlyphRows; ++y) {
    const uint32_t bits = rows[static_cast<std::size_t>(y)];
    if (y >= cell.height ? bits != 0 : (bits & ~InsideMask(cell.width)) != 0) return true;
  }
  return false;
}

void CropToCell(Glyph& glyph, CellSize cell) {
  RowBits rows = RowBitsOfGlyph(glyph);
  for (int y = 0; y < kGlyphRows; ++y) {
    uint32_t& bits = rows[static_cast<std::size_t>(y)];
    bits = y >= cell.height ? 0 : bits & InsideMask(cell.width);
  }
  // AddRowBits only sets dots, so the glyph is blanked first.
  glyph = Glyph{};
  AddRowBits(rows, glyph);
}

}  // namespace fenro
