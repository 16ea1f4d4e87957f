#include "editor/glyph_ops.h"

#include <utility>

#include "editor/work_glyph.h"
#include "font/the_font.h"

namespace fenro {

bool DotAt(int row, int column) {
  return GlyphDot(WorkGlyph, row, column);
}

void ToggleDot(int row, int column) {
  WorkGlyph[DotByte(row, column)] ^= DotMask(row);
}

void EraseGlyph() {
  WorkGlyph.fill(0);
}

void ReverseGlyph() {
  for (uint8_t& byte : WorkGlyph) byte = static_cast<uint8_t>(~byte);
}

void MirrorGlyph() {
  // Each column is one byte in each band, so the reflection only exchanges bytes.
  for (int band = 0; band < 2; ++band) {
    uint8_t* bytes = WorkGlyph.data() + band * kGlyphColumns;
    for (int c = 0; c < kGlyphColumns / 2; ++c) std::swap(bytes[c], bytes[kGlyphColumns - 1 - c]);
  }
}

void PivotGlyph(Glyph& glyph) {
  constexpr int kSquare = 16;
  Glyph result{};
  for (int r = 1; r <= kGlyphRows; ++r) {
    for (int t = 1; t <= kSquare; ++t) {
      // The turned square T has T(r, t) = old (17 - t, r). Its columns land in pairs on every
      // three result columns: t = 2m - 1 on 3m - 2, t = 2m on 3m, and 3m - 1 stays blank.
      if (!GlyphDot(glyph, kSquare + 1 - t, r)) continue;
      int m = (t + 1) / 2;
      int column = (t % 2 == 1) ? 3 * m - 2 : 3 * m;
      SetGlyphDot(result, r, column, true);
    }
  }
  glyph = result;
}

void DeleteDot(int row, int column) {
  for (int c = column; c < kGlyphColumns; ++c) {
    SetGlyphDot(WorkGlyph, row, c, GlyphDot(WorkGlyph, row, c + 1));
  }
  SetGlyphDot(WorkGlyph, row, kGlyphColumns, false);
}

void InsertDot(int row, int column) {
  for (int c = kGlyphColumns - 1; c >= column; --c) {
    SetGlyphDot(WorkGlyph, row, c + 1, GlyphDot(WorkGlyph, row, c));
  }
  SetGlyphDot(WorkGlyph, row, column, false);
}

void LoadWorkGlyph(uint8_t code) {
  WorkGlyph = TheFont[code];
}

void StoreWorkGlyph() {
  TheFont[CurrentCode] = WorkGlyph;
}

}  // namespace fenro
