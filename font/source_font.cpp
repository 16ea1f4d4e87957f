/*
 * Turns the glyphs of a font of any size into the 256 fixed cells of the editor's font.
 * PlaceOnCells first lists the character each code wants, then makes one pass over the source
 * glyphs to find the first for each, then draws code by code. A box wholly inside the cell goes
 * through PlaceWhole, which shifts whole rows; one that leaves it is either refused with SizeError
 * or drawn by PlaceCropped.
 */
#include "font/source_font.h"

#include <algorithm>
#include <array>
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
  // Relies on FitsTheCell having passed: the width is then at most 24, so no shift here reaches
  // the 32 bits of the word.
  RowBits rows{};
  const int rowBytes = source.RowBytes();
  const uint32_t widthMask = (1u << source.width) - 1;
  for (int y = 0; y < source.height; ++y) {
    uint32_t bits = 0;
    for (int i = 0; i < rowBytes; ++i)
      bits = bits << 8 | source.rows[static_cast<std::size_t>(y * rowBytes + i)];
    // For a width of 10, two bytes are read and the shift by 6 drops the padding; with left 3 the
    // row then moves up by 11, so its leftmost dot lands on bit 20, bit 23 being the first column.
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
  // The characters of the 256 codes, each with the first glyph that names it: only these are
  // kept, so a font of many glyphs costs no more here than a small one.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::array<std::optional<char32_t>, kFontGlyphs> wanted{};
  std::unordered_map<char32_t, std::size_t> glyphOf;
  for (int code = 0; code < kFontGlyphs; ++code) {
    auto& character = wanted[static_cast<std::size_t>(code)];
    character = source.unicode ? page.CharacterOf(static_cast<uint8_t>(code))
                               : std::optional(static_cast<char32_t>(code));
    // Codes that share a character share one entry, and so get the same glyph.
    if (character) glyphOf.emplace(*character, kNone);
  }
  for (std::size_t i = 0; i < source.glyphs.size(); ++i) {
    for (char32_t ch : source.glyphs[i].characters) {
      const auto found = glyphOf.find(ch);
      // An entry already filled is left alone, which makes the first glyph win.
      if (found != glyphOf.end() && found->second == kNone) found->second = i;
    }
  }
  PlacedFont placed;
  for (int code = 0; code < kFontGlyphs; ++code) {
    const auto& character = wanted[static_cast<std::size_t>(code)];
    if (!character) {
      ++placed.uncharted;
      continue;
    }
    const std::size_t index = glyphOf.at(*character);
    if (index == kNone) {
      ++placed.missing;
      continue;
    }
    const SourceGlyph& glyph = source.glyphs[index];
    Glyph& cell = placed.font[static_cast<std::size_t>(code)];
    if (glyph.width > 0 && glyph.height > 0) {
      // The lower limit is the reach so far, so it can only grow: from 8, a right edge at 10 gives
      // 10, one at 5 leaves 8, and one at 30 stops at 24.
      placed.reach.width = std::clamp(glyph.left + glyph.width, placed.reach.width, kGlyphColumns);
      placed.reach.height = std::clamp(glyph.top + glyph.height, placed.reach.height, kGlyphRows);
    }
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
