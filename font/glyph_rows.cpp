#include "font/glyph_rows.h"

#include <bit>
#include <cstring>

namespace fenro {
namespace {

// Eight band bytes (columns 8k .. 8k + 7) at a time as one 64-bit number, column 8k in the lowest
// byte, so a row of 24 dots is three loads or stores instead of 24 bit tests.
static_assert(std::endian::native == std::endian::little, "band bytes are read little-endian");
uint64_t LoadEight(const uint8_t* bytes) {
  uint64_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// Byte j of the result is 1 when bit 7 - j of bits (column 8k + j of a row byte) is set.
constexpr uint64_t SpreadBits(uint8_t bits) {
  uint64_t spread = 0;
  for (int j = 0; j < 8; ++j) {
    if (bits & (0x80 >> j)) spread |= uint64_t{1} << (8 * j);
  }
  return spread;
}

constexpr auto kSpread = [] {
  std::array<uint64_t, 256> table{};
  for (int bits = 0; bits < 256; ++bits) table[bits] = SpreadBits(static_cast<uint8_t>(bits));
  return table;
}();

constexpr uint64_t kLowBitOfEachByte = 0x0101010101010101;
// Multiplying the low bits of eight bytes by this gathers byte j's bit into bit 63 - j.
constexpr uint64_t kGatherToTopByte = 0x8040201008040201;

}  // namespace

RowBits RowBitsOfGlyph(const Glyph& glyph) {
  RowBits rows{};
  for (int row = 1; row <= kGlyphRows; ++row) {
    const uint8_t* band = &glyph[static_cast<std::size_t>(DotByte(row, 1))];
    const int shift = 7 - (row - 1) / 2;  // the row's bit within each band byte
    uint32_t bits = 0;
    for (int group = 0; group < kRowBytes; ++group) {
      const uint64_t dots = (LoadEight(band + 8 * group) >> shift) & kLowBitOfEachByte;
      bits = bits << 8 | static_cast<uint32_t>((dots * kGatherToTopByte) >> 56);
    }
    rows[static_cast<std::size_t>(row - 1)] = bits;
  }
  return rows;
}

void AddRowBits(const RowBits& rows, Glyph& glyph) {
  for (int row = 1; row <= kGlyphRows; ++row) {
    const uint32_t bits = rows[static_cast<std::size_t>(row - 1)];
    if (bits == 0) continue;
    uint8_t* band = &glyph[static_cast<std::size_t>(DotByte(row, 1))];
    const uint64_t mask = DotMask(row);
    for (int group = 0; group < kRowBytes; ++group) {
      const auto byte = static_cast<uint8_t>(bits >> (8 * (kRowBytes - 1 - group)));
      const uint64_t value = LoadEight(band + 8 * group) | kSpread[byte] * mask;
      std::memcpy(band + 8 * group, &value, sizeof value);
    }
  }
}

GlyphRows RowsOfGlyph(const Glyph& glyph) {
  const RowBits bits = RowBitsOfGlyph(glyph);
  GlyphRows rows{};
  for (std::size_t row = 0; row < bits.size(); ++row) {
    for (int i = 0; i < kRowBytes; ++i) {
      rows[row * kRowBytes + static_cast<std::size_t>(i)] =
          static_cast<uint8_t>(bits[row] >> (8 * (kRowBytes - 1 - i)));
    }
  }
  return rows;
}

}  // namespace fenro
