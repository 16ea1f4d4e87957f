#include "font/source_font.h"

#include <optional>
#include <unordered_map>

#include "font/glyph_rows.h"

namespace fenro {

std::string OffsetText(std::size_t offset) {
  return "offset " + std::to_string(offset);
}

std::string LineText(std::size_t line) {
  return "line " + std::to_string(line);
}

namespace {

bool FitsTheCell(const SourceGlyph& glyph) {
  return glyph.left >= 0 && glyph.top >= 0 && glyph.left + glyph.width <= kGlyphColumns &&
         glyph.top + glyph.height <= kGlyphRows;
}

// A glyph inside the cell, a row at a time.
void PlaceWhole(const SourceGlyph& source, Glyph& cell) {
  RowBits rows{};
  const int rowBytes = source.RowBytes();
  const uint32_t widthMask = (1u << source.width) - 1;
  for (int y = 0; y < source.height; ++y) {
    uint32_t bits = 0;
    for (int i = 0; i < rowBytes; ++i)
      bits = bits << 8 | source.rows[static_cast<std::size_t>(y * rowBytes + i)];
    bits = (bits >> (8 * rowBytes - source.width)) & widthMask;  // without the padding
    rows[static_cast<std::size_t>(source.top + y)] =
        bits << (kGlyphColumns - source.left - source.width);
  }
  AddRowBits(rows, cell);
}

// A glyph partly outside the cell, a dot at a time.
void PlaceCropped(const SourceGlyph& source, Glyph& cell) {
  for (int y = 0; y < source.height; ++y) {
    const int row = source.top + y;
    if (row < 0 || row >= kGlyphRows) continue;
    for (int x = 0; x < source.width; ++x) {
      const int column = source.left + x;
      if (column < 0 || column >= kGlyphColumns || !source.Dot(x, y)) continue;
      SetGlyphDot(cell, row + 1, column + 1, true);
    }
  }
}

}  // namespace

PlacedFont PlaceOnCells(const SourceFont& source, const CodePage& page, bool crop) {
  std::unordered_map<char32_t, std::size_t> byCharacter;
  for (std::size_t i = 0; i < source.glyphs.size(); ++i) {
    for (char32_t ch : source.glyphs[i].characters) byCharacter.try_emplace(ch, i);
  }
  PlacedFont placed;
  for (int code = 0; code < kFontGlyphs; ++code) {
    const std::optional<char32_t> wanted = source.unicode
                                               ? page.CharacterOf(static_cast<uint8_t>(code))
                                               : std::optional(static_cast<char32_t>(code));
    if (!wanted) {
      ++placed.uncharted;
      continue;
    }
    const auto found = byCharacter.find(*wanted);
    if (found == byCharacter.end()) {
      ++placed.missing;
      continue;
    }
    const SourceGlyph& glyph = source.glyphs[found->second];
    Glyph& cell = placed.font[static_cast<std::size_t>(code)];
    if (FitsTheCell(glyph)) {
      PlaceWhole(glyph, cell);
      continue;
    }
    if (!crop) {
      throw SizeError(glyph.name + " is " + std::to_string(glyph.width) + " x " +
                      std::to_string(glyph.height) + " dots at column " +
                      std::to_string(glyph.left + 1) + ", row " + std::to_string(glyph.top + 1) +
                      ", beyond the 24 x 16 cell (--crop cuts it to the cell)");
    }
    ++placed.cropped;
    PlaceCropped(glyph, cell);
  }
  return placed;
}

}  // namespace fenro
