// The cmap's segments and groups as the format's readers walk them; FreeType and fontTools read
// the fonts' cmaps in field_tools.py.
#include "font/sfnt_cmap.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace fenro {
namespace {

uint32_t Be16(const std::vector<uint8_t>& b, std::size_t at) {
  return static_cast<uint32_t>(b[at] << 8 | b[at + 1]);
}
uint32_t Be32(const std::vector<uint8_t>& b, std::size_t at) {
  return Be16(b, at) << 16 | Be16(b, at + 2);
}

// The glyph of ch as a format 4 reader finds it: the first segment that ends at or after ch,
// then its delta or its glyph array.
uint32_t Format4Glyph(const std::vector<uint8_t>& b, std::size_t at, uint32_t ch) {
  const std::size_t segments = Be16(b, at + 6) / 2;
  const std::size_t ends = at + 14, starts = ends + 2 * segments + 2;
  const std::size_t deltas = starts + 2 * segments, offsets = deltas + 2 * segments;
  for (std::size_t k = 0; k < segments; ++k) {
    if (Be16(b, ends + 2 * k) < ch) continue;
    const uint32_t start = Be16(b, starts + 2 * k);
    if (start > ch) return 0;
    const uint32_t offset = Be16(b, offsets + 2 * k);
    if (offset == 0) return (ch + Be16(b, deltas + 2 * k)) & 0xFFFF;
    const uint32_t glyph = Be16(b, offsets + 2 * k + offset + 2 * (ch - start));
    return glyph == 0 ? 0 : (glyph + Be16(b, deltas + 2 * k)) & 0xFFFF;
  }
  return 0;
}

// Every character of the map, and each of its neighbours, reads back as the map has it.
void ExpectReadsBack(const std::map<char32_t, uint16_t>& map) {
  const std::vector<uint8_t> table = CmapTable(map);
  const std::size_t records = Be16(table, 2);
  const std::size_t format4 = Be32(table, 8);
  ASSERT_EQ(Be16(table, format4), 4u);
  EXPECT_EQ(Be16(table, 4 + 8 * records - 8 + 2), records == 2 ? 10u : 1u);
  for (const auto& [ch, glyph] : map) {
    for (const uint32_t near : {uint32_t{ch} - 1, uint32_t{ch}, uint32_t{ch} + 1}) {
      if (near >= 0xFFFF) continue;
      const auto found = map.find(static_cast<char32_t>(near));
      EXPECT_EQ(Format4Glyph(table, format4, near), found == map.end() ? 0u : found->second)
          << std::hex << "U+" << near;
    }
  }
}

TEST(SfntCmap, EveryCharacterReadsBackThroughSegmentsOfBothKinds) {
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::map<char32_t, uint16_t> map;
    char32_t ch = static_cast<char32_t>(random() % 64);
    for (uint16_t glyph = 1; glyph <= 256; ++glyph) {
      map[ch] = random() % 4 == 0 ? static_cast<uint16_t>(1 + random() % 256) : glyph;
      ch += 1 + (random() % 3 == 0 ? static_cast<char32_t>(random() % (round * 40 + 2)) : 0);
    }
    SCOPED_TRACE(round);
    ExpectReadsBack(map);
  }
}

TEST(SfntCmap, Format12OnlyBeyondTheBasicPlane) {
  std::map<char32_t, uint16_t> map;
  for (char32_t ch = 0; ch < 256; ++ch) map[ch] = static_cast<uint16_t>(ch + 1);
  const std::vector<uint8_t> bmp = CmapTable(map);
  EXPECT_EQ(Be16(bmp, 2), 1u);
  // One segment by delta and the closing one: the subtable's 16 bytes and 8 for each.
  EXPECT_EQ(bmp.size(), 4u + 8u + 16u + 2u * 8u);
  ExpectReadsBack(map);

  map[0x1F600] = 300;
  map[0x1F601] = 301;
  const std::vector<uint8_t> both = CmapTable(map);
  ASSERT_EQ(Be16(both, 2), 2u);
  const std::size_t format12 = Be32(both, 16);
  ASSERT_EQ(Be16(both, format12), 12u);
  const uint32_t groups = Be32(both, format12 + 12);
  ASSERT_EQ(groups, 2u);  // U+0000-U+00FF and U+1F600-U+1F601
  EXPECT_EQ(Be32(both, format12 + 16 + 12), 0x1F600u);
  EXPECT_EQ(Be32(both, format12 + 16 + 12 + 4), 0x1F601u);
  EXPECT_EQ(Be32(both, format12 + 16 + 12 + 8), 300u);
  ExpectReadsBack(map);
}

}  // namespace
}  // namespace fenro
