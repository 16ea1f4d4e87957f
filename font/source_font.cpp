#include "font/source_font.h"

#include <unordered_map>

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

void Place(const SourceGlyph& source, Glyph& cell) {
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

PlacedFont PlaceOnCells(const SourceFont& source, CodePage page, bool crop) {
  std::unordered_map<char32_t, std::size_t> byCharacter;
  for (std::size_t i = 0; i < source.glyphs.size(); ++i) {
    for (char32_t ch : source.glyphs[i].characters) byCharacter.try_emplace(ch, i);
  }
  PlacedFont placed;
  for (int code = 0; code < kFontGlyphs; ++code) {
    const char32_t wanted = source.unicode ? CharacterOfCode(page, static_cast<uint8_t>(code))
                                           : static_cast<char32_t>(code);
    const auto found = byCharacter.find(wanted);
    if (found == byCharacter.end()) {
      ++placed.missing;
      continue;
    }
    const SourceGlyph& glyph = source.glyphs[found->second];
    if (!FitsTheCell(glyph)) {
      if (!crop) {
        throw SizeError(glyph.name + " is " + std::to_string(glyph.width) + " x " +
                        std::to_string(glyph.height) + " dots at column " +
                        std::to_string(glyph.left + 1) + ", row " + std::to_string(glyph.top + 1) +
                        ", beyond the 24 x 16 cell (--crop cuts it to the cell)");
      }
      ++placed.cropped;
    }
    Place(glyph, placed.font[static_cast<std::size_t>(code)]);
  }
  return placed;
}

}  // namespace fenro
