// The tables every sfnt font (TrueType, OpenType bitmap) needs, and their assembly into one file:
// table directory, padding and checksums. Pure data: the fonts are written without a library.
//
// Both fonts share one layout: glyph 0 is .notdef, glyph 1 + n the glyph of code n; the em is the
// cell's height, a dot UnitsPerDot() units, the baseline the written BDF's.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "font/cell_size.h"
#include "font/code_page.h"
#include "font/glyph.h"

namespace fenro {

// Small enough that a move across the whole cell (24 dots) takes one byte in a glyph's outline.
inline constexpr int kUnitsPerDot = 8;
// The smallest em FreeType, fontTools and the browsers' sanitizer take: a cell of one row has
// dots of twice the units.
inline constexpr int kLeastUnitsPerEm = 16;
inline constexpr int kSfntGlyphs = kFontGlyphs + 1;
// The characters of the family the name table holds: it gives each of its strings (the family
// three times, in UTF-16, with the style, version and PostScript names) a 16-bit offset.
inline constexpr std::size_t kLongestSfntFamily = (0xFFFF - 6 - 6 * 12 - 2 * (7 + 7 + 13 + 63)) / 6;

// Big-endian numbers, as sfnt tables hold them.
class SfntBytes {
 public:
  void U8(uint32_t value) { bytes_.push_back(static_cast<uint8_t>(value)); }
  void U16(uint32_t value) {
    U8(value >> 8);
    U8(value);
  }
  void S16(int value) { U16(static_cast<uint32_t>(value) & 0xFFFF); }
  void U32(uint32_t value) {
    U16(value >> 16);
    U16(value);
  }
  void Append(const std::vector<uint8_t>& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
  }
  void PadTo4() {
    while (bytes_.size() % 4) bytes_.push_back(0);
  }
  void SetU32(std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes_[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
  }
  std::size_t Size() const { return bytes_.size(); }
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

struct SfntTable {
  std::string tag;  // four characters
  std::vector<uint8_t> data;
};

// Where each glyph's ink lies, in font units, for the tables that sum it up; an empty glyph has
// none.
struct GlyphBounds {
  bool empty = true;
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

struct SfntLayout {
  CellSize cell;
  CodePage page = Cp437Page();
  std::string family;
  std::vector<GlyphBounds> bounds;  // kSfntGlyphs of them
  bool outlines = true;             // glyf holds the dots; else only a bitmap strike does
  int maxPoints = 0;
  int maxContours = 0;
  int maxStack = 0;  // the deepest stack the font's programs use

  int Ascent() const;   // rows above the baseline
  int Descent() const;  // rows below
  int UnitsPerDot() const {
    return std::max(kUnitsPerDot, (kLeastUnitsPerEm + cell.height - 1) / cell.height);
  }
  int UnitsPerEm() const { return cell.height * UnitsPerDot(); }
  int Advance() const { return cell.width * UnitsPerDot(); }
};

// head, hhea, maxp, OS/2, hmtx, cmap, name and post for the layout.
std::vector<SfntTable> CommonTables(const SfntLayout& layout);

// The font file of the tables: sorted by tag, each on four bytes, checksummed, and head's
// checkSumAdjustment set so the whole file sums to the magic number.
std::vector<uint8_t> AssembleSfnt(std::vector<SfntTable> tables);

}  // namespace fenro
