// The sfnt files' own bookkeeping; what the fonts draw is judged by FreeType, fontTools,
// ots-sanitize and Chromium in field_tools.py.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font/otb.h"
#include "font/sfnt_tables.h"
#include "font/ttf.h"
#include "font_samples.h"
#include "host/convert/freetype_font.h"

namespace fenro {
namespace {

// Big-endian read; at + 3 must lie inside bytes. The casts come before the shifts because a byte
// promoted to int could overflow when shifted by 24.
uint32_t Be32(const std::vector<uint8_t>& bytes, std::size_t at) {
  return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
         static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

TEST(Sfnt, TablesAreSortedAlignedAndTheFileSumsToTheMagicNumber) {
  for (const CellSize cell : {kWholeCell, CellSize{8, 16}, CellSize{5, 7}}) {
    for (const auto& bytes : {WriteTtf(RandomFont(3), Cp437Page(), "Test", cell),
                              WriteOtb(RandomFont(3), NoCodePage(), "Test", cell)}) {
      // Fatal, because the sum below reads four bytes at a time and would run past the end of any
      // other size.
      ASSERT_EQ(bytes.size() % 4, 0u);
      uint32_t sum = 0;
      for (std::size_t i = 0; i < bytes.size(); i += 4) sum += Be32(bytes, i);
      EXPECT_EQ(sum, 0xB1B0AFBAu);
      const std::size_t tables = static_cast<std::size_t>(bytes[4] << 8 | bytes[5]);
      std::string last;
      for (std::size_t t = 0; t < tables; ++t) {
        // The table directory starts at byte 12, with 16 bytes a record: tag at 0, offset at 8,
        // length at 12. Record 1 is at 28.
        const std::size_t record = 12 + 16 * t;
        const std::string tag(bytes.begin() + static_cast<std::ptrdiff_t>(record),
                              bytes.begin() + static_cast<std::ptrdiff_t>(record + 4));
        // Strict, so a repeated tag fails too; the empty start value sorts before the first tag.
        EXPECT_LT(last, tag);
        last = tag;
        EXPECT_EQ(Be32(bytes, record + 8) % 4, 0u) << tag;
        EXPECT_LE(Be32(bytes, record + 8) + Be32(bytes, record + 12), bytes.size()) << tag;
      }
    }
  }
}

uint32_t Be16(const std::vector<uint8_t>& bytes, std::size_t at) {
  return static_cast<uint32_t>(bytes[at]) << 8 | bytes[at + 1];
}

// Where a table lies in the file, and its length; {0, 0} for one the font does not have.
std::pair<std::size_t, std::size_t> TableOf(const std::vector<uint8_t>& bytes,
                                            const std::string& tag) {
  const std::size_t tables = Be16(bytes, 4);
  for (std::size_t t = 0; t < tables; ++t) {
    const std::size_t record = 12 + 16 * t;
    if (std::string(bytes.begin() + static_cast<std::ptrdiff_t>(record),
                    bytes.begin() + static_cast<std::ptrdiff_t>(record + 4)) == tag) {
      return {Be32(bytes, record + 8), Be32(bytes, record + 12)};
    }
  }
  return {0, 0};
}

Font CroppedTo(Font font, CellSize cell) {
  for (Glyph& glyph : font) CropToCell(glyph, cell);
  return font;
}

// Both writers at every cell, for the blank, full and random fonts: FreeType takes each file and
// draws the font's dots, one dot a pixel at the cell's height (the em is never below the 16 units
// readers take, however few the rows).
TEST(Sfnt, EveryCellReadsBackThroughFreeTypeDotForDot) {
  Font full{};
  for (Glyph& glyph : full) glyph.fill(0xFF);
  const std::vector<std::pair<std::string, Font>> fonts = {
      {"blank", Font{}}, {"full", full}, {"random", RandomFont(5)}};
  for (int width = 1; width <= kGlyphColumns; ++width) {
    for (int height = 1; height <= kGlyphRows; ++height) {
      const CellSize cell{width, height};
      for (const auto& [kind, whole] : fonts) {
        const Font font = CroppedTo(whole, cell);
        for (const bool outlines : {true, false}) {
          SCOPED_TRACE(kind + (outlines ? " ttf " : " otb ") + CellSizeText(cell));
          const std::vector<uint8_t> bytes = outlines ? WriteTtf(font, Cp437Page(), "Cell", cell)
                                                      : WriteOtb(font, Cp437Page(), "Cell", cell);
          const std::size_t head = TableOf(bytes, "head").first;
          EXPECT_GE(Be16(bytes, head + 18), 16u) << "unitsPerEm";
          try {
            const PlacedFont back =
                PlaceOnCells(host::ReadWithFreeType(bytes, cell, Cp437Page()), Cp437Page(), false);
            EXPECT_TRUE(back.font == font);
            EXPECT_EQ(back.missing, 0);
          } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
          }
        }
      }
    }
  }
}

// Even a blank font's outlines are not empty: the .notdef glyph has one, so no reader finds a
// zero-length glyf table.
TEST(Sfnt, TheNotdefGlyphHasAnOutline) {
  for (const CellSize cell : {CellSize{1, 1}, CellSize{2, 3}, kWholeCell}) {
    const std::vector<uint8_t> bytes = WriteTtf(Font{}, Cp437Page(), "Blank", cell);
    const auto [loca, locaLength] = TableOf(bytes, "loca");
    ASSERT_GE(locaLength, 8u);
    EXPECT_GT(Be32(bytes, loca + 4), Be32(bytes, loca)) << CellSizeText(cell);
    EXPECT_GT(TableOf(bytes, "glyf").second, 0u) << CellSizeText(cell);
  }
}

// The name table's 16-bit lengths and offsets hold every string: a family too long for them is
// cut, never wrapped into another name.
TEST(Sfnt, ALongFamilyIsCutToWhatTheNameTableHolds) {
  std::string family;
  for (int i = 0; i < 40000; ++i) family += static_cast<char>('a' + i % 26);
  for (const auto& bytes :
       {WriteTtf(Font{}, Cp437Page(), family), WriteOtb(Font{}, Cp437Page(), family)}) {
    const auto [name, length] = TableOf(bytes, "name");
    const std::size_t count = Be16(bytes, name + 2);
    const std::size_t storage = name + Be16(bytes, name + 4);
    std::string first;
    for (std::size_t r = 0; r < count; ++r) {
      const std::size_t record = name + 6 + 12 * r;
      const std::size_t size = Be16(bytes, record + 8);
      const std::size_t at = storage + Be16(bytes, record + 10);
      EXPECT_LE(at + size, name + length) << "name " << Be16(bytes, record + 6);
      if (Be16(bytes, record + 6) != 1) continue;
      for (std::size_t i = 0; i < size; i += 2) first += static_cast<char>(bytes[at + i + 1]);
    }
    EXPECT_EQ(first, family.substr(0, kLongestSfntFamily));
  }
}

// Anything that varied between two calls, such as uninitialised padding, would show as a
// difference here.
TEST(Sfnt, TheSameFontWritesTheSameFile) {
  EXPECT_EQ(WriteTtf(EdgeDotsFont(), Cp437Page(), "Same"),
            WriteTtf(EdgeDotsFont(), Cp437Page(), "Same"));
}

}  // namespace
}  // namespace fenro
