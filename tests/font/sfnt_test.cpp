// The sfnt files' own bookkeeping; what the fonts draw is judged by FreeType, fontTools,
// ots-sanitize and Chromium in field_tools.py.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font/otb.h"
#include "font/ttf.h"
#include "font_samples.h"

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

// Anything that varied between two calls, such as uninitialised padding, would show as a
// difference here.
TEST(Sfnt, TheSameFontWritesTheSameFile) {
  EXPECT_EQ(WriteTtf(EdgeDotsFont(), Cp437Page(), "Same"),
            WriteTtf(EdgeDotsFont(), Cp437Page(), "Same"));
}

}  // namespace
}  // namespace fenro
